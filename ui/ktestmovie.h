#pragma once

#include <QRect>
#include <filesystem>

#include "core/kprojectioninfo.h"
#include "publish/khtmlpage.h"
#include "publish/kpublishpaths.h"
#include "ui/kerrorbox.h"

class KScene;
class TfrmPreview;

// The Test movie command without its window: publishes the scene under
// the fixed names in the temporary folder (KScenePublishCommands), shows the
// movie in the preview dialog, modally, at the stage's size centred on the
// desktop, and once the dialog is closed and its player has ended removes
// the movie and the page. A failed publish shows nothing more (the
// publisher has reported it) and opens no dialog.
class KTestMovie {
 public:
  // `desktop` is the rectangle the dialog is centred on; `errorBox` tells
  // "Movie preview exception" when showing the movie failed. False when the
  // movie was not published.
  static bool Run(const KScene& scene, const KProjectionInfo& projection,
                  const std::filesystem::path& temporaryFolder, TfrmPreview& preview,
                  const QRect& desktop, const KErrorBox& errorBox);

  // The preview steps of Run once the files are written: the dialog at the
  // stage's size (`values`), modal, until it is closed and its player has
  // ended. An exception on the way is told through `errorBox` ("Movie
  // preview exception") and then passes on, so that the files stay.
  static void Show(const KTestMoviePaths& paths, const KPageValues& values, TfrmPreview& preview,
                   const QRect& desktop, const KErrorBox& errorBox);
};
