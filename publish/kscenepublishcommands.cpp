#include "publish/kscenepublishcommands.h"

#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "publish/ksceneheadervalues.h"
#include "scene/kscene.h"

KScenePublishCommands::KScenePublishCommands(const KScene& scene) : scene_(scene) {}

KScenePublishCommands::KScenePublishCommands(const KScene& scene,
                                             std::span<const std::uint8_t> templateMovie)
    : scene_(scene), publisher_(templateMovie) {}

KPageValues KScenePublishCommands::PageValues(const KSceneParameters& parameters) {
  KPageValues values;
  values.width = parameters.Width + parameters.OffsetX;
  values.height = parameters.Height + parameters.OffsetY;
  values.background = parameters.BackgroundColor.ToRGB() & 0xFFFFFF;
  values.enableResizing = parameters.EnableResizing;
  return values;
}

std::vector<KAS3Object> KScenePublishCommands::Objects(const KScene& scene) {
  std::vector<KAS3Object> objects;
  objects.reserve(scene.Objects().Materials().size() + scene.Objects().Textures().size() +
                  scene.Objects().Instances().size() + scene.Objects().Groups().size() +
                  scene.Objects().Cameras().size() + scene.Objects().Lights().size());
  const auto list = [&objects](KAS3Section section, const auto& byId) {
    for (const auto& [id, object] : byId) objects.push_back({section, object->Parameters.Name, id});
  };
  list(KAS3Section::Surface, scene.Objects().Materials());
  list(KAS3Section::Texture, scene.Objects().Textures());
  list(KAS3Section::Geometry, scene.Objects().Instances());
  list(KAS3Section::Group, scene.Objects().Groups());
  list(KAS3Section::Camera, scene.Objects().Cameras());
  list(KAS3Section::Light, scene.Objects().Lights());
  return objects;
}

KActionScriptProject KScenePublishCommands::Project(const KProjectionInfo& projection) {
  const KPageValues page = PageValues(scene_.GetParameters());
  KActionScriptProject project;
  project.width = page.width;
  project.height = page.height;
  project.background = page.background;
  project.framesPerSecond = scene_.GetParameters().FramesPerSecond;
  project.objects = Objects(scene_);
  project.sceneData = SceneDataBytes(projection);
  return project;
}

KPublishBytes KScenePublishCommands::Bytes(const KProjectionInfo& projection, bool asMovie) {
  return [this, projection, asMovie](std::vector<std::uint8_t>& bytes, KFileProblem& problem) {
    const KSceneHeaderValues header = KSceneHeaderValues::Of(scene_.GetParameters());
    const bool made = asMovie ? publisher_.MakeMovie(scene_, projection, header, bytes)
                              : publisher_.MakeSceneData(scene_, projection, header, bytes);
    problem = publisher_.GetProblem();
    return made;
  };
}

KPublishBytes KScenePublishCommands::MovieBytes(const KProjectionInfo& projection) {
  return Bytes(projection, true);
}

KPublishBytes KScenePublishCommands::SceneDataBytes(const KProjectionInfo& projection) {
  return Bytes(projection, false);
}

KPublishResult KScenePublishCommands::Publish(const std::filesystem::path& chosen,
                                              const KProjectionInfo& projection,
                                              const std::filesystem::path& playerFolder,
                                              const KPublishWriting& writing) {
  return KPublishCommands::Publish(chosen, PageValues(scene_.GetParameters()),
                                   MovieBytes(projection), playerFolder, writing);
}

bool KScenePublishCommands::TestMovie(const std::filesystem::path& temporaryFolder,
                                      const KProjectionInfo& projection,
                                      const std::function<void(const KTestMoviePaths&)>& preview,
                                      KFileFailure* failure) {
  return KPublishCommands::TestMovie(temporaryFolder, PageValues(scene_.GetParameters()),
                                     MovieBytes(projection), preview, failure);
}

KExportResult KScenePublishCommands::ExportActionScript(const std::filesystem::path& chosen,
                                                        const KProjectionInfo& projection,
                                                        KAS3Identifiers& identifiers) {
  return KActionScriptExport::Export(chosen, Project(projection), identifiers);
}
