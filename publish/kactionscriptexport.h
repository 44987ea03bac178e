#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/kfileproblem.h"
#include "publish/kas3identifiers.h"
#include "publish/kpublishpaths.h"

// The sections of the ids class, in the order they are written.
enum class KAS3Section { Surface, Texture, Geometry, Group, Camera, Light };

// One named object of the scene for the ids class.
struct KAS3Object {
  KAS3Section section = KAS3Section::Surface;
  std::string name;
  std::uint32_t id = 0;
};

// What an ActionScript export takes from the scene.
struct KActionScriptProject {
  int width = 640;     // the stage: width + offset X
  int height = 300;    // height + offset Y
  int background = 0;  // 0xRRGGBB
  int framesPerSecond = 24;
  // Every material, texture, instance, group, camera and light, hidden ones
  // included, in any order: each section is listed by ascending id.
  std::vector<KAS3Object> objects;
  // Fills the scene data (the compressed scene stream of data mode); false,
  // with why in the problem, when it could not be made, and then no data
  // file is written.
  std::function<bool(std::vector<std::uint8_t>&, KFileProblem&)> sceneData;
};

struct KExportResult {
  // False when the chosen name was refused: nothing was written and the
  // publish folder stays as it was.
  bool accepted = false;
  // Why the name was refused, for the user.
  std::string message;
  KExportPaths paths;
  // The files and folders that could not be written, and why, in the order
  // they were tried (the scene data's file where the data could not be
  // made).
  std::vector<KFileFailure> failures;
};

// The ActionScript project of Publish SWC: the ids class N that names every
// object of the scene, the main class "Ombrisk.as" that embeds the scene
// data and starts the runtime, the runtime package "Ombrisk3D.swc" the
// program carries, and the scene data "lib/N.dat" (see KPublishNames for the
// tree). The class files end their lines in CR LF.
class KActionScriptExport {
 public:
  static constexpr const char* MainClassFileName = "Ombrisk.as";
  static constexpr const char* PackageFileName = "Ombrisk3D.swc";

  // The ids class `className`; its identifiers come from `identifiers`.
  static std::string IdsClassText(const std::string& className,
                                  const std::vector<KAS3Object>& objects,
                                  KAS3Identifiers& identifiers);
  static std::string MainClassText(const std::string& className,
                                   const KActionScriptProject& project);

  // Lays the project out for the file name the user chose. The identifier
  // set is emptied first. A name that is not a valid ActionScript identifier
  // is refused with a message before anything is written. Otherwise a file
  // that cannot be written is listed in the failures and the later ones are
  // still written.
  static KExportResult Export(const std::filesystem::path& chosen,
                              const KActionScriptProject& project, KAS3Identifiers& identifiers);
};
