#include "ui/ktestmovie.h"

#include <exception>

#include "core/kcpumeter.h"
#include "core/kfileutils.h"
#include "platform/kmodalloop.h"
#include "publish/kscenepublishcommands.h"
#include "scene/kscene.h"
#include "ui/tfrmpreview.h"

bool KTestMovie::Run(const KScene& scene, const KProjectionInfo& projection,
                     const std::filesystem::path& temporaryFolder, TfrmPreview& preview,
                     const QRect& desktop, const KErrorBox& errorBox) {
  KScenePublishCommands commands(scene);
  const KPageValues values = KScenePublishCommands::PageValues(scene.GetParameters());
  try {
    return commands.TestMovie(temporaryFolder, projection, [&](const KTestMoviePaths& paths) {
      Show(paths, values, preview, desktop, errorBox);
    });
  } catch (const std::exception&) {
    // Told by Show; the movie was published.
    return true;
  }
}

void KTestMovie::Show(const KTestMoviePaths& paths, const KPageValues& values, TfrmPreview& preview,
                      const QRect& desktop, const KErrorBox& errorBox) {
  try {
    preview.SetFileSize(GetFileLength(paths.movie.string()));
    preview.resize(values.width, values.height);
    const QRect frame = preview.frameGeometry();
    preview.move(desktop.left() + (desktop.width() - frame.width()) / 2,
                 desktop.top() + (desktop.height() - frame.height()) / 2);
    preview.OpenMovie(paths.movie.string());
    preview.tmrCPU.start();
    ResetCpuUsage();
    KModalLoop::Run(preview);
    preview.tmrCPU.stop();
    // The player ends (and with it the server that reads the movie)
    // before the files go.
    preview.CloseMovie();
  } catch (const std::exception&) {
    // The exception goes on, past the removal of the files: the preview
    // may still hold them.
    preview.CloseMovie();
    if (errorBox) errorBox(&preview, QStringLiteral("Movie preview exception"));
    throw;
  }
}
