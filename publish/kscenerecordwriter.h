#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "publish/ksceneheadervalues.h"

class KGeometryResource;
class KGeometryResourceBaseCreator;
class KProjectionInfo;
class KPublishSelection;
class KScene;
class KSceneStreamWriter;

// Writes a scene as the record stream that the movie's runtime reads: the
// header and the ambient record, the materials, the resources of the
// selection with their creator records, the published groups and
// instances, the cameras, the start view, the published lights, the
// textures, and the end record.
//
// A count or length that does not fit its 16-bit field (a link address, the
// elements of an array, the contours and points of a profile or a letter, a
// repeat index) refuses the publish: Write returns false with a message that
// names the object. Texture bytes are written only when they start as a
// JPEG or PNG file does; other bytes are refused in the same way.
class KSceneRecordWriter {
 public:
  KSceneRecordWriter(KSceneStreamWriter& stream, const KScene& scene, KPublishSelection& selection,
                     const KSceneHeaderValues& header, const KProjectionInfo& projection,
                     bool exportHidden)
      : stream_(stream),
        scene_(scene),
        selection_(selection),
        header_(header),
        projection_(projection),
        exportHidden_(exportHidden) {}

  // Resets the stream and writes the whole scene. False with `error` set
  // when a value does not fit, or empty when the stream could not grow
  // (memory ran out: RanOutOfMemory).
  bool Write(std::string& error);
  bool RanOutOfMemory() const { return outOfMemory_; }

  // The smooth cosine of a smooth angle in whole degrees.
  static float SmoothCosine(int degrees);
  // Whether encoded image bytes begin with the JPEG or the PNG signature.
  static bool IsPublishableImage(const unsigned char* data, std::size_t size);
  // Whether the stored image decodes to pixels with an alpha channel.
  static bool ImageHasAlpha(const unsigned char* data, std::size_t size);

 private:
  void WriteHeader();
  void WriteMaterials();
  bool WriteResources();
  bool WriteCreator(const KGeometryResource& resource, KGeometryResourceBaseCreator& creator);
  // A creator record's code, counted in the selection's slot of its method.
  void WriteCreatorCode(unsigned code);
  void WriteGroups();
  bool WriteInstances();
  void WriteCameras();
  void WriteStartView();
  void WriteLights();
  bool WriteTextures();
  bool TextureHasAlpha(std::uint32_t textureId);
  bool Refuse(const std::string& message);

  KSceneStreamWriter& stream_;
  const KScene& scene_;
  KPublishSelection& selection_;
  const KSceneHeaderValues& header_;
  const KProjectionInfo& projection_;
  bool exportHidden_;
  std::string error_;
  bool outOfMemory_ = false;
  std::map<std::uint32_t, bool> alpha_;  // by texture id, decoded once a publish
};
