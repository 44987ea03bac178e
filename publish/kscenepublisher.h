#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/kfileproblem.h"
#include "publish/kpublishselection.h"
#include "publish/ksceneheadervalues.h"
#include "publish/kscenestreamwriter.h"

class KProjectionInfo;
class KScene;

// Publishes a scene over the template movie: loads and prepares the
// template, checks that its runtime has the main class and every creator
// method, sets the stage, writes the scene stream,
// compresses it with zlib (in pieces on the processors, KZlibPieces) and
// either puts it into the movie's data record of character id 1 or keeps it
// alone (data mode). It tells its progress (KProgress) through the whole
// making, the template's preparation, the records (each large mesh as it
// goes) and the compressions, and stops once the user cancels, failing with
// "The publishing was cancelled" and making nothing.
//
// Failures are returned with what is wrong in GetProblem: the routine's
// own message for the user (of kind NotMade), memory that ran short
// anywhere in the making (OutOfMemory: the scene data's records, its
// compression, its copy into the movie, the movie's body and its own
// compression, each of the last three refused before it begins where the
// memory left holds less than it takes, with the bound that is short and
// what the step takes), or why the file could not be written; only the
// memory's steps are logged. The stream buffer belongs to the publisher
// and keeps its block between publishes; one publisher serves one publish
// at a time.
class KScenePublisher {
 public:
  static constexpr const char* RuntimePackage = "com.quarnell.ombrisk3d";
  static constexpr const char* RuntimeClass = "KOmbrisk3D";
  static constexpr const char* GeometryPackage = "com.quarnell.ombrisk3d.geometry";
  static constexpr const char* GeometryClass = "KGeometryResource";
  static constexpr std::uint8_t PackageKind = 0x16;
  static constexpr std::uint16_t SceneCharacterId = 1;
  // The movie's own part at the end of a publish's progress: the scene
  // data copied into it and its body built, the first BodyShare of the
  // part (about two fifths of its time in a movie of 64 MiB), then its own
  // compression.
  static constexpr double MovieShare = 0.02;
  static constexpr double BodyShare = 0.4;

  // Over the template the program carries.
  KScenePublisher();
  // Over other template bytes, which must outlive the publisher.
  explicit KScenePublisher(std::span<const std::uint8_t> templateMovie);

  // The whole movie file, or in data mode the compressed scene stream.
  bool MakeMovie(const KScene& scene, const KProjectionInfo& projection,
                 const KSceneHeaderValues& header, std::vector<std::uint8_t>& movie);
  bool MakeSceneData(const KScene& scene, const KProjectionInfo& projection,
                     const KSceneHeaderValues& header, std::vector<std::uint8_t>& data);
  // Makes the movie (asMovie) or the scene data and writes it to fileName
  // whole or not at all; GetProblem then says why not (the system's reason
  // of a file that cannot be written).
  bool PublishSceneMovie(const KScene& scene, const KProjectionInfo& projection,
                         const KSceneHeaderValues& header, const std::string& fileName,
                         bool asMovie);
  // The same with the header values of the scene's own settings.
  bool PublishSceneMovie(const KScene& scene, const KProjectionInfo& projection,
                         const std::string& fileName, bool asMovie);

  // The instance id as the stream carries it: its low 20 bits. Everything
  // else that names a published instance uses the same value.
  static std::uint32_t PublishedInstanceId(std::uint32_t id) { return id & 0xFFFFFu; }

  // What the last publish that failed stopped at; none after a success.
  const KFileProblem& GetProblem() const { return problem_; }
  const KSceneStreamWriter& GetStream() const { return stream_; }
  // The selection and the creator methods checked by the last publish.
  const KPublishSelection& GetSelection() const { return selection_; }
  const std::vector<std::string>& GetCheckedMethods() const { return checkedMethods_; }

 private:
  bool Make(const KScene& scene, const KProjectionInfo& projection,
            const KSceneHeaderValues& header, bool asMovie, std::vector<std::uint8_t>& out);
  bool Fail(const std::string& message);

  std::span<const std::uint8_t> template_;
  KSceneStreamWriter stream_;
  KPublishSelection selection_;
  std::vector<std::string> checkedMethods_;
  KFileProblem problem_;
};
