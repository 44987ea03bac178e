#include "publish/kscenepublisher.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>
#include <optional>

#include "core/kbyteorder.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmemoryroom.h"
#include "core/kmemoryshortage.h"
#include "core/koptions.h"
#include "core/kprogress.h"
#include "obfuscator/kswfobfuscator.h"
#include "publish/kfilewriter.h"
#include "publish/kscenerecordwriter.h"
#include "runtime/ktemplatemovie.h"
#include "scene/kscene.h"
#include "swf/kas3class.h"
#include "swf/kas3namespace.h"
#include "swf/kswf.h"
#include "swf/kswftagdefinebinarydata.h"
#include "swf/kzlibpieces.h"

namespace {

// The shares of a publish's progress (see Make and KScenePublisher's
// MovieShare), after the profile of a publish of a million triangles on
// one processor: the template's preparation and the movie's own part about
// a hundredth each, and deflating the scene stream about 48 times as long
// as writing it, that shared between the compression's threads.
constexpr double TemplateShare = 0.01;
constexpr double BodyShare = KScenePublisher::BodyShare;
constexpr double DeflateOverRecords = 48;
constexpr const char* CancelledText = "The publishing was cancelled";

// Deflates the movie's body at the default level, except its span
// [rawBegin, rawEnd), the compressed scene data, which another pass could
// not shrink: that goes out in stored blocks. Appends the zlib stream.
KZlibPieces::Outcome DeflateBody(const std::vector<std::uint8_t>& body, std::size_t rawBegin,
                                 std::size_t rawEnd, std::vector<std::uint8_t>& out) {
  const KZlibPieces::Stretch stretches[] = {{rawBegin, Z_DEFAULT_COMPRESSION},
                                            {rawEnd, Z_NO_COMPRESSION},
                                            {body.size(), Z_DEFAULT_COMPRESSION}};
  return KZlibPieces().Compress(body, stretches, out);
}

// Gives every top-level data record of the character id a copy of the
// bytes; false when there is none or a copy could not be made.
bool StoreData(KSWF& movie, std::uint16_t characterId, const std::vector<std::uint8_t>& bytes) {
  bool stored = false;
  for (const auto& tag : movie.GetTags()) {
    auto* binary = dynamic_cast<KSWFTagDefineBinaryData*>(tag.get());
    if (binary == nullptr || binary->characterId != characterId) continue;
    if (!binary->SetData(static_cast<std::uint32_t>(bytes.size()), bytes.data())) return false;
    stored = true;
  }
  return stored;
}

// Whether the memory the process may still take holds `bytes` more.
bool Holds(std::size_t bytes) {
  return static_cast<std::int64_t>(bytes) <= KMemoryRoom::Available();
}

// A step of the movie's making that ran short of memory: its line for the
// log, and the shortage read when the step was refused or ran out, with
// about what it takes.
struct Shortfall {
  const char* line = nullptr;
  std::optional<KMemoryShortage> shortage;

  void Set(const char* stepLine, std::size_t bytes) {
    line = stepLine;
    shortage = KMemoryShortage::Needing(static_cast<std::int64_t>(bytes));
  }
};

// The movie file: signature, version, the uncompressed length and the body,
// compressed when the movie was. `scene` is the scene data, which the body
// holds as it stands; `bodyBytes` is about what the body takes. The body
// and the movie's own compression (or, for a plain movie, its copy into the
// file) each take about the movie's size again: each is refused before it
// begins where the memory left holds less, and one whose allocations run
// out fails as one refused; either leaves its shortfall.
KZlibPieces::Outcome MovieFile(KSWF& movie, const std::vector<std::uint8_t>& scene,
                               std::size_t bodyBytes, std::vector<std::uint8_t>& out,
                               Shortfall& shortfall) {
  constexpr KZlibPieces::Outcome Failed = KZlibPieces::Outcome::Failed;
  std::vector<std::uint8_t> body;
  bool built = false;
  if (!Holds(bodyBytes) || (RanOutOfMemory([&] { built = movie.BuildBody(body); }) && !built)) {
    shortfall.Set("KScenePublisher::Make Memory error: the movie's body could not be built",
                  bodyBytes);
    return Failed;
  }
  if (!built) return Failed;
  if (!KProgress::Step(BodyShare)) return KZlibPieces::Outcome::Cancelled;
  const char* const compressing =
      movie.IsCompressed()
          ? "KScenePublisher::Make Memory error: the movie could not be compressed"
          : "KScenePublisher::Make Memory error: the movie's file could not be made";
  const auto length = static_cast<std::uint32_t>(body.size() + 8);
  const auto head = [&] {
    out.clear();
    out.push_back(movie.IsCompressed() ? 'C' : 'F');
    out.push_back('W');
    out.push_back('S');
    out.push_back(movie.GetVersion());
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(length >> shift));
    if (!movie.IsCompressed()) out.insert(out.end(), body.begin(), body.end());
  };
  if (!Holds(body.size()) || !TryAllocate(head)) {
    shortfall.Set(compressing, body.size());
    return Failed;
  }
  if (!movie.IsCompressed()) return KZlibPieces::Outcome::Done;
  // Where the scene data lies in the body; should the search land
  // elsewhere, only the size of the result changes.
  std::size_t rawBegin = 0;
  std::size_t rawEnd = 0;
  if (!scene.empty()) {
    const auto found = std::search(body.begin(), body.end(), scene.begin(), scene.end());
    if (found != body.end()) {
      rawBegin = static_cast<std::size_t>(found - body.begin());
      rawEnd = rawBegin + scene.size();
    }
  }
  KProgress::Part part(BodyShare, 1.0);
  const KZlibPieces::Outcome made = DeflateBody(body, rawBegin, rawEnd, out);
  // The compression fails only for want of memory, as the scene data's.
  if (made == Failed) shortfall.Set(compressing, body.size());
  return made;
}

// Whether the program's own template has passed every check of a publish.
std::atomic<bool> g_BuiltInTemplateChecked{false};

}  // namespace

KScenePublisher::KScenePublisher() : template_(GetTemplateMovie()) {}

KScenePublisher::KScenePublisher(std::span<const std::uint8_t> templateMovie)
    : template_(templateMovie) {}

bool KScenePublisher::Fail(const std::string& message) {
  problem_ = KFileProblem::NotMade(message);
  return false;
}

bool KScenePublisher::MakeMovie(const KScene& scene, const KProjectionInfo& projection,
                                const KSceneHeaderValues& header,
                                std::vector<std::uint8_t>& movie) {
  return Make(scene, projection, header, true, movie);
}

bool KScenePublisher::MakeSceneData(const KScene& scene, const KProjectionInfo& projection,
                                    const KSceneHeaderValues& header,
                                    std::vector<std::uint8_t>& data) {
  return Make(scene, projection, header, false, data);
}

bool KScenePublisher::PublishSceneMovie(const KScene& scene, const KProjectionInfo& projection,
                                        const KSceneHeaderValues& header,
                                        const std::string& fileName, bool asMovie) {
  std::vector<std::uint8_t> bytes;
  if (!Make(scene, projection, header, asMovie, bytes)) return false;
  KFileFailure failure;
  if (!KFileWriter::Write(fileName, bytes, &failure)) {
    problem_ = failure.problem;
    return false;
  }
  return true;
}

bool KScenePublisher::PublishSceneMovie(const KScene& scene, const KProjectionInfo& projection,
                                        const std::string& fileName, bool asMovie) {
  return PublishSceneMovie(scene, projection, KSceneHeaderValues::Of(scene.GetParameters()),
                           fileName, asMovie);
}

bool KScenePublisher::Make(const KScene& scene, const KProjectionInfo& projection,
                           const KSceneHeaderValues& header, bool asMovie,
                           std::vector<std::uint8_t>& out) {
  problem_ = {};
  checkedMethods_.clear();
  selection_.creatorUses.fill(0);
  const bool exportHidden = GetOptions().exportHiddenObjects;

  // The program's own template passes its checks or fails them the same
  // way every time. Scene data takes nothing from the movie, so once that
  // template has passed them all it is not parsed again for data alone.
  const std::span<const std::uint8_t> builtIn = GetTemplateMovie();
  const bool isBuiltIn = template_.data() == builtIn.data() && template_.size() == builtIn.size();
  const bool checkedBefore =
      !asMovie && isBuiltIn && g_BuiltInTemplateChecked.load(std::memory_order_acquire);

  // The shares of the progress: the template's preparation, the scene's
  // records, the compression of the scene data and, for a movie, the
  // movie's own part: its body and its compression (mostly the scene data
  // stored as it is).
  const double templateEnd = checkedBefore ? 0.0 : TemplateShare;
  const double sceneEnd = asMovie ? 1.0 - MovieShare : 1.0;
  const double recordsEnd =
      templateEnd + (sceneEnd - templateEnd) / (1 + DeflateOverRecords / KZlibPieces::Threads());
  const auto cancelled = [this] { return Fail(CancelledText); };
  // Memory that ran short for a step: the one sentence of memory, with the
  // bound that is short and what the step takes.
  const auto shortOfMemory = [this](const char* line, const KMemoryShortage& shortage) {
    WriteErrorLog("%s", line);
    problem_ = KFileProblem::OutOfMemory(shortage);
    return false;
  };

  KSWF movie(std::make_unique<KSWFObfuscator>());
  KSWFObfuscator* classes = nullptr;
  if (!KProgress::Step(0.0)) return cancelled();
  if (!checkedBefore) {
    if (!movie.LoadFromMemory(template_.data(), static_cast<std::uint32_t>(template_.size())))
      return Fail("Cannot load SWF movie");
    if (!KProgress::Step(templateEnd / 2)) return cancelled();
    if (!movie.Prepare()) return Fail("Cannot prepare SWF movie");
    if (!KProgress::Step(templateEnd)) return cancelled();
    classes = KSWFObfuscator::Of(movie);
    if (classes == nullptr) return Fail("Cannot prepare SWF movie");
    KAS3Class* runtime = classes->FindClass(RuntimePackage, PackageKind, RuntimeClass);
    if (runtime == nullptr) return Fail("Cannot find class");
    if (runtime->FindNamespace("", PackageKind) == nullptr) return Fail("Cannot find namespace");
  }

  // The scene stream carries the stage's sizes and offsets in 16 bits each;
  // a document may hold any int there.
  for (const int value : {header.width, header.height, header.offsetX, header.offsetY}) {
    if (value < 0 || value > 0xFFFF)
      return Fail("The stage size and offsets must lie between 0 and 65535 pixels");
  }

  selection_.Build(scene, exportHidden);

  if (!checkedBefore) {
    movie.SetRect(header.width + header.offsetX, header.height + header.offsetY);
    movie.SetFrameRate(static_cast<std::uint8_t>(header.framesPerSecond & 0xFF));
    const auto background = static_cast<std::uint32_t>(header.background.ToRGB());
    movie.SetBackgroundColor(static_cast<std::uint8_t>(background >> 16),
                             static_cast<std::uint8_t>(background >> 8),
                             static_cast<std::uint8_t>(background));
  }

  KSceneRecordWriter records(stream_, scene, selection_, header, projection, exportHidden);
  std::string recordError;
  {
    KProgress::Part part(templateEnd, recordsEnd);
    if (!records.Write(recordError)) {
      if (!records.RanOutOfMemory()) return Fail(recordError);
      return shortOfMemory("KScenePublisher::Make Memory error: the scene data could not grow",
                           KMemoryShortage::Now());
    }
  }

  // Every creator method must be in the runtime, whichever creators this
  // scene uses: a missing one the scene needs would leave its objects unbuilt
  // in a movie that was reported published.
  KAS3Namespace* geometry = nullptr;
  for (int slot = 0; slot <= KPublishSelection::LastMethodSlot; ++slot) {
    const char* name = KPublishSelection::CreatorMethodName(slot);
    if (name == nullptr) continue;  // a slot that stands for no method
    if (checkedBefore) {
      checkedMethods_.emplace_back(name);
      continue;
    }
    if (geometry == nullptr) {
      KAS3Class* resource = classes->FindClass(GeometryPackage, PackageKind, GeometryClass);
      if (resource == nullptr) return Fail("Cannot find class");
      geometry = resource->FindNamespace("", PackageKind);
      if (geometry == nullptr) return Fail("Cannot find namespace");
    }
    if (geometry->FindMethod(name) == nullptr) return Fail("Cannot find method");
    checkedMethods_.emplace_back(name);
  }
  if (isBuiltIn && !checkedBefore) g_BuiltInTemplateChecked.store(true, std::memory_order_release);

  std::vector<std::uint8_t> packed;
  {
    KProgress::Part part(recordsEnd, sceneEnd);
    switch (KZlibPieces().Compress({stream_.GetData(), stream_.GetLength()}, packed)) {
      case KZlibPieces::Outcome::Done:
        break;
      case KZlibPieces::Outcome::Cancelled:
        return cancelled();
      case KZlibPieces::Outcome::Failed:
        // The compression fails only for want of memory (its buffers, its
        // threads or zlib's own tables).
        return shortOfMemory(
            "KScenePublisher::Make Memory error: the scene data could not be compressed",
            KMemoryShortage::Needing(static_cast<std::int64_t>(stream_.GetLength())));
    }
  }
  if (!asMovie) {
    out = std::move(packed);
    return true;
  }
  // The copy into the movie's data record takes the scene data's size.
  bool stored = false;
  if (!Holds(packed.size()) ||
      RanOutOfMemory([&] { stored = StoreData(movie, SceneCharacterId, packed); }))
    return shortOfMemory(
        "KScenePublisher::Make Memory error: the scene data could not be copied into the movie",
        KMemoryShortage::Needing(static_cast<std::int64_t>(packed.size())));
  if (!stored) return Fail("Cannot store the scene data in the SWF movie");
  KProgress::Part part(sceneEnd, 1.0);
  // The body holds the template's (the length in the template's header,
  // less the header's eight bytes) with the scene data beside it.
  const std::size_t templateLength = LoadLittleU32(template_.data() + 4);
  const std::size_t templateBody = templateLength > 8 ? templateLength - 8 : 0;
  Shortfall shortfall;
  const KZlibPieces::Outcome made =
      MovieFile(movie, packed, templateBody + packed.size(), out, shortfall);
  if (made == KZlibPieces::Outcome::Done) return true;
  out.clear();
  if (made == KZlibPieces::Outcome::Cancelled) return cancelled();
  if (!shortfall.shortage) return Fail("Cannot save SWF movie");
  return shortOfMemory(shortfall.line, *shortfall.shortage);
}
