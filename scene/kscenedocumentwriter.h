#pragma once

#include <iosfwd>
#include <string>

#include "core/kfileproblem.h"

class KScene;

// Writes a scene as a document of the current version: the header, then
// one chunk of each kind in the order of the file (settings, materials,
// lights, cameras, instances, groups, resources, textures, views, active
// view), each chunk measured first and then written straight into the
// stream. It reads the scene through its public face only. Failures are
// logged and false.
class KSceneDocumentWriter {
 public:
  explicit KSceneDocumentWriter(const KScene& scene);

  KSceneDocumentWriter(const KSceneDocumentWriter&) = delete;
  KSceneDocumentWriter& operator=(const KSceneDocumentWriter&) = delete;

  // The header and every chunk.
  bool SaveDocument(std::ostream& out);
  // The path a document saved as target is written to: its name with the
  // document's extension in place of any other.
  static std::string DocumentPath(const std::string& target);
  // The document written into the file at path whole or not at all (an
  // atomic file: a file there stays as it was when anything fails); the
  // failure's lines are logged under the writer's name and its problem set
  // in the user's words.
  bool SaveFile(const std::string& path, const char* writer, KFileProblem& problem);

  // The chunk writers, each one kind of chunk, in the order of the file.
  bool SaveData(std::ostream& out);
  bool SaveDataBody(std::ostream& out, int& counter) const;
  bool SaveMaterialsData(std::ostream& out);
  bool SaveLights(std::ostream& out);
  bool SaveCamerasData(std::ostream& out);
  bool SaveGeometryInstancesData(std::ostream& out);
  bool SaveGeometryGroupsData(std::ostream& out);
  bool SaveGeometryResourcesData(std::ostream& out);
  bool SaveTextures(std::ostream& out);
  bool SaveViewportData(std::ostream& out);
  bool SaveActiveViewportData(std::ostream& out);
  bool SaveActiveViewportDataBody(std::ostream& out, int& counter) const;

 private:
  const KScene& scene_;
};
