#include "publish/kpublishpaths.h"

std::string KPublishNames::ReplaceExtension(const std::string& fileName,
                                            const std::string& extension) {
  return RemoveExtension(fileName) + extension;
}

std::string KPublishNames::RemoveExtension(const std::string& fileName) {
  const std::size_t period = fileName.rfind('.');
  return period == std::string::npos ? fileName : fileName.substr(0, period);
}

bool KPublishNames::DerivePublishPaths(const std::filesystem::path& chosen, KPublishPaths& paths) {
  const std::string name = chosen.filename().string();
  if (name.empty()) return false;
  paths.folder = chosen.parent_path();
  paths.movie = paths.folder / ReplaceExtension(name, ".swf");
  paths.page = paths.folder / ReplaceExtension(name, ".html");
  return true;
}

KTestMoviePaths KPublishNames::TestMoviePaths(const std::filesystem::path& temporaryFolder) {
  return {temporaryFolder / "ombrisk3d.swf", temporaryFolder / "ombrisk3d.html",
          temporaryFolder / "empty.html"};
}

bool KPublishNames::DeriveExportPaths(const std::filesystem::path& chosen, KExportPaths& paths) {
  const std::string name = chosen.filename().string();
  if (name.empty()) return false;
  paths.folder = chosen.parent_path();
  paths.name = RemoveExtension(name);
  paths.libFolder = paths.folder / "lib";
  paths.sourceFolder = paths.folder / "src";
  paths.packageFolder = paths.sourceFolder / "com" / "quarnell" / "ombrisk3d";
  paths.idsClass = paths.packageFolder / (paths.name + ".as");
  paths.mainClass = paths.sourceFolder / "Ombrisk.as";
  paths.package = paths.packageFolder / "Ombrisk3D.swc";
  paths.sceneData = paths.libFolder / (paths.name + ".dat");
  return true;
}
