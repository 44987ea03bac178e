#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "core/kfileproblem.h"

class KScene;
class KSceneObjects;
class KSceneSettings;
class KSceneViews;

// Reads the chunks of a scene document of version 0 or 1 into a new
// scene: the objects into its tables, the settings into its record, the
// views into their records. Each chunk is read from its own bytes only (no
// chunk can reach into the next); a chunk that fails ends the reading with
// false and a log line. The finish that makes the scene consistent and the
// budget of the meshes are the scene's (KScene::LoadDocument).
class KSceneDocumentReader {
 public:
  // The largest document read: every size in it must fit the int the object
  // readers take.
  static constexpr std::int64_t MaxDocumentSize = std::numeric_limits<std::int32_t>::max();

  KSceneDocumentReader(KScene& scene, KSceneObjects& objects, KSceneSettings& settings,
                       KSceneViews& views)
      : scene_(scene), objects_(objects), settings_(settings), views_(views) {}

  KSceneDocumentReader(const KSceneDocumentReader&) = delete;
  KSceneDocumentReader& operator=(const KSceneDocumentReader&) = delete;

  // The header, then every chunk in file order.
  bool LoadChunks(std::string_view bytes);
  // What LoadChunks found wrong with the document, in the user's words: no
  // document, cut short in a chunk, or damaged in the chunk at its byte;
  // none after a success or a cancel.
  const KFileProblem& Problem() const { return problem_; }
  // The problem of a file past MaxDocumentSize.
  static KFileProblem TooLargeProblem();
  // The number of geometry objects in the document file, read from the
  // heads of its chunks only (no body is read); -1 when the file is not a
  // document of the current version whole to its end.
  static int ObjectCount(const std::string& path);

  // The chunk readers: each takes exactly the body of its chunk.
  bool LoadData(std::string_view body);
  bool LoadSceneParameters(std::string_view body, int layoutVersion);
  bool LoadViewportDataBody(std::string_view body);
  bool LoadViewportParameters(std::string_view body);
  bool LoadActiveViewportData(std::string_view body);
  bool LoadActiveViewportParameters(std::string_view body);
  bool LoadLightsData(std::string_view body);
  bool LoadLight(std::string_view body);
  bool LoadCamerasData(std::string_view body);
  bool LoadCamera(std::string_view body);
  bool LoadMaterialsData(std::string_view body);
  bool LoadTexturesData(std::string_view body);
  bool LoadTexture(std::string_view body);
  bool LoadGeometryInstanceData(std::string_view body);
  bool LoadGeometryInstance(std::string_view body);
  bool LoadGeometryGroupData(std::string_view body);
  bool LoadGeometryGroup(std::string_view body);
  bool LoadGeometryResourceData(std::string_view body, bool array);
  bool LoadGeometryResource(std::string_view body, bool array);

 private:
  template <class T, class Take>
  bool LoadObject(std::unique_ptr<T> object, std::string_view body, const char* reader,
                  const char* entered, Take&& take);

  KScene& scene_;
  KSceneObjects& objects_;
  KSceneSettings& settings_;
  KSceneViews& views_;
  KFileProblem problem_;
};
