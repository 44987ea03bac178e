#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/kprojectioninfo.h"
#include "publish/kactionscriptexport.h"
#include "publish/khtmlpage.h"
#include "publish/kpublishcommands.h"
#include "publish/kscenepublisher.h"

class KScene;
struct KSceneParameters;

// Publish, Test movie and the ActionScript export of one scene: the scene's
// settings become the page values and the project, its objects the ids
// class, and the publisher makes the movie and the scene data the file
// handling writes. The window's part (dialogs, the preview window, message
// boxes) stays with the caller, which shows the failures of the results
// (the publisher's among them).
//
// The scene and the projection of the view are read at each command, so
// edits between commands are published. One object serves one command at a
// time.
class KScenePublishCommands {
 public:
  // Over the template the program carries.
  explicit KScenePublishCommands(const KScene& scene);
  // Over other template bytes, which must outlive this object.
  KScenePublishCommands(const KScene& scene, std::span<const std::uint8_t> templateMovie);

  // What the page and the project take of the scene's settings.
  static KPageValues PageValues(const KSceneParameters& parameters);
  // Every material, texture, instance, group, camera and light of the
  // scene, hidden ones included, with the ids the scene holds (the ids class
  // writes an instance's as its movie knows it).
  static std::vector<KAS3Object> Objects(const KScene& scene);
  // The project of the scene, whose scene data this object makes.
  KActionScriptProject Project(const KProjectionInfo& projection);

  // The movie file, and the compressed scene stream of data mode.
  KPublishBytes MovieBytes(const KProjectionInfo& projection);
  KPublishBytes SceneDataBytes(const KProjectionInfo& projection);

  // The commands. A failure of the publisher is also in GetProblem, and in
  // the failures of the results, with the file it was to make.
  // Publish copies the page's player from `playerFolder` and tells
  // `writing` whether its files replace any (KPublishCommands).
  KPublishResult Publish(const std::filesystem::path& chosen, const KProjectionInfo& projection,
                         const std::filesystem::path& playerFolder,
                         const KPublishWriting& writing = {});
  bool TestMovie(const std::filesystem::path& temporaryFolder, const KProjectionInfo& projection,
                 const std::function<void(const KTestMoviePaths&)>& preview,
                 KFileFailure* failure = nullptr);
  KExportResult ExportActionScript(const std::filesystem::path& chosen,
                                   const KProjectionInfo& projection, KAS3Identifiers& identifiers);

  // What the last publish that failed stopped at; none after one that
  // succeeded.
  const KFileProblem& GetProblem() const { return publisher_.GetProblem(); }
  const KScenePublisher& GetPublisher() const { return publisher_; }

 private:
  KPublishBytes Bytes(const KProjectionInfo& projection, bool asMovie);

  const KScene& scene_;
  KScenePublisher publisher_;
};
