/*
 * Saves a scene as one document: a header of two ints, then a run of chunks from the scene's
 * settings to the active view. SaveFile opens the target, has SaveDocument put the chunks into its
 * stream, and commits once the whole run has succeeded. The Save methods choose objects and the
 * order of their parts; KChunkWriter runs each such description twice, to measure and then to
 * write, so the descriptions must give the same parts both times. Results travel as bool through
 * && chains, so the first failure ends the save.
 */
#include "scene/kscenedocumentwriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "core/katomicfile.h"
#include "core/kbyteorder.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kstreamutils.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "objects/kbezierspline.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "scene/kdocumenttexts.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentids.h"
#include "scene/ksceneviews.h"

namespace {

// Where the bytes of a chunk go: counted only (while the chunk is
// measured), or counted and passed on to the document's stream.
class KChunkSink : public std::streambuf {
 public:
  // While measuring this is the total so far, heads of sub-chunks included; after PassTo it is the
  // position within the chunk being written. Differences of two readings give the sizes of bodies.
  std::uint64_t Size() const { return size_; }
  // Bytes that a measuring run counted without sending them here.
  void Count(std::uint64_t bytes) { size_ += bytes; }
  // From here on the bytes go to target, counted from 0 again.
  void PassTo(std::streambuf* target) {
    // The target must be set and the count cleared together: a total left from measuring would
    // shift the positions, and bytes sent before this point are gone.
    target_ = target;
    size_ = 0;
  }
  bool Passing() const { return target_ != nullptr; }

 protected:
  // No put area is ever set, so nothing waits in a buffer here and size_ is exact after each
  // write. A call with eof carries no character and must answer with something other than eof, or
  // the stream would take it for a failure.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }
  // Returns what the target took. A short count makes the ostream above set its badbit, which End
  // and Check look for.
  std::streamsize xsputn(const char_type* data, std::streamsize count) override {
    const std::streamsize passed = target_ != nullptr ? target_->sputn(data, count) : count;
    // Only bytes that were taken count, so if 6 of 10 arrive the size grows by 6. A negative
    // result is held at 0, since the cast would turn it into a huge size.
    size_ += static_cast<std::uint64_t>(std::max<std::streamsize>(passed, 0));
    return passed;
  }

 private:
  std::streambuf* target_ = nullptr;
  std::uint64_t size_ = 0;
};

// One top-level chunk: a head, then either a body or sub-chunks, each
// written by the objects' own writers. A head holds the size of what
// follows it, so the chunk is written twice: first measured (the writers
// run on a KCountingStream, where they only count), then written straight
// into the document with the sizes measured. The document is never held in
// memory, however large a mesh it holds. A count that differs from the
// bytes that arrive (a writer whose measure and bytes disagree), or a chunk
// whose second writing differs in size from its first, fails the chunk
// rather than write a size that does not match its body.
class KChunkWriter {
 public:
  // The chunk of id, its contents written by fill(chunk) (Body and Sub
  // calls), into out.
  template <class Fill>
  static bool Write(std::ostream& out, std::uint32_t id, const char* writer, Fill&& fill) {
    // A fresh writer for each chunk, so sizes and slots start empty and no size can carry over
    // from the chunk before.
    KChunkWriter chunk(writer);
    // A failure while measuring returns before any byte of this chunk has reached out, and leaves
    // the state of out as it was.
    if (!chunk.Whole(id, fill)) return false;
    chunk.sink_.PassTo(out.rdbuf());
    // The second run must ask for its slots from the first one again, or its heads would look past
    // the sizes measured.
    chunk.next_ = 0;
    // The sink writes to the buffer of out directly, so a failed write shows in the chunk's own
    // stream and not in out; the failbit is set by hand to pass it on. Part of the chunk may
    // already be in out by now and is not taken back, so the caller has to give up the document.
    if (!chunk.Whole(id, fill) || out.fail()) {
      WriteErrorLog("%s Error during saving file (1)", writer);
      out.setstate(std::ios::failbit);
      return false;
    }
    return true;
  }

  // Writes one body (of the chunk itself, or of a sub-chunk of id).
  template <class Writer>
  bool Body(Writer&& body) {
    // The counter starts at 0 for each body, while the sink runs on through the whole chunk; start
    // is what lets Check compare the two.
    const std::uint64_t start = sink_.Size();
    int counter = 0;
    if (sink_.Passing()) return body(out_, counter) && Check(start, counter);
    // Measured by the count alone; bytes that pass the primitives are
    // dropped here and fail the check of the writing that follows.
    if (!body(measure_, counter)) return false;
    // The cast keeps a negative counter from shrinking the size: it becomes a value of at least
    // 2147483648, which End refuses as too large.
    sink_.Count(static_cast<std::uint32_t>(counter));
    return true;
  }
  template <class Writer>
  bool Sub(std::uint32_t id, Writer&& body) {
    // The head goes out before the body, and End closes it afterwards. For two sub-chunks with
    // bodies of 100 and 20 bytes the sizes become 136, 100 and 20: the chunk around them counts
    // both inner heads of 8 bytes as well (8 + 100 + 8 + 20).
    const Head head = Begin(id);
    return head.slot != NoSlot && this->Body(body) && End(head);
  }

 private:
  // Marks a head that could not be made; the callers test for it before they use the slot as an
  // index.
  static constexpr std::size_t NoSlot = static_cast<std::size_t>(-1);
  // A head written: the slot of its size and where its body begins.
  struct Head {
    // Index into sizes_, kept because sub-chunks take further slots before this head is closed.
    std::size_t slot;
    // The sink's position just after the 8 bytes of the head, so that a size leaves out its own
    // head.
    std::uint64_t bodyStart;
  };

  explicit KChunkWriter(const char* writer) : out_(&sink_), writer_(writer) {}

  // One full run over the chunk, used unchanged for both passes. Because fill is called twice, it
  // must not alter what it saves or use up its captures.
  template <class Fill>
  bool Whole(std::uint32_t id, Fill& fill) {
    const Head head = Begin(id);
    return head.slot != NoSlot && fill(*this) && End(head);
  }

  Head Begin(std::uint32_t id) {
    // The heads come in the same order both times; the first time makes
    // their slots.
    const std::size_t slot = next_++;
    // Slots are added only while measuring. The 0 stands until End puts the size in, and the head
    // that carries it is counted but goes nowhere.
    if (!sink_.Passing() &&
        !AllocateOrLog("KChunkWriter::Begin Memory error", [&] { sizes_.push_back(0); }))
      return {NoSlot, 0};
    // Reached when the second run asks for more heads than the first one made. With fewer heads
    // the sizes no longer agree, and End catches it.
    if (slot >= sizes_.size()) return {NoSlot, 0};
    char bytes[8] = {};
    // A head is the id and then the size, 4 bytes each with the low byte first, whatever the byte
    // order of the machine.
    StoreLittleU32(bytes, id);
    StoreLittleU32(bytes + 4, sizes_[slot]);
    out_.write(bytes, 8);
    return {slot, sink_.Size()};
  }
  // The body of the chunk whose head is given ends here.
  bool End(const Head& head) {
    // Tested before the size is used: after a failed write the count would cover only the bytes
    // that got through.
    if (out_.fail()) return false;
    const std::uint64_t size = sink_.Size() - head.bodyStart;
    // The limit is 2147483647 because readers take sizes as int. It also makes the cast to 32 bits
    // below lose nothing, and as it applies while measuring, an oversized chunk is refused before
    // it is written.
    if (size > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      WriteErrorLog("%s chunk of %llu bytes is too large for the document", writer_,
                    static_cast<unsigned long long>(size));
      return false;
    }
    if (!sink_.Passing()) {
      sizes_[head.slot] = static_cast<std::uint32_t>(size);
      return true;
    }
    // The size in the head has already gone out, so it can't be corrected here; a difference can
    // only fail the chunk.
    if (sizes_[head.slot] != size) {
      WriteErrorLog("%s chunk of %llu bytes was measured at %u", writer_,
                    static_cast<unsigned long long>(size),
                    static_cast<unsigned>(sizes_[head.slot]));
      return false;
    }
    return true;
  }
  // Compares what the body says it wrote with what reached the sink. A counter of 40 with 44 bytes
  // arrived means some bytes bypassed the counting, and the measured size was 4 short too.
  bool Check(std::uint64_t start, int counter) {
    const std::uint64_t written = sink_.Size() - start;
    if (out_.fail() || static_cast<std::uint32_t>(counter) != written) {
      WriteErrorLog("%s written size %llu differs from the counted size %u", writer_,
                    static_cast<unsigned long long>(written), static_cast<unsigned>(counter));
      return false;
    }
    return true;
  }

  // Declared before out_, which is built on its address: members are constructed in this order and
  // destroyed in reverse, so the stream does not outlive its buffer.
  KChunkSink sink_;
  std::ostream out_;
  KCountingStream measure_;
  const char* writer_;
  // The sizes of the heads in the order they are written, and the next.
  std::vector<std::uint32_t> sizes_;
  // Slot of the next head. It goes up by one in each Begin and is set back to 0 between the runs.
  std::size_t next_ = 0;
};

// A writer of a chunk per object: every object in id order, a container of
// its body and tracks each.
template <class Map, class Fill>
bool SavePerObject(std::ostream& out, const Map& map, std::uint32_t id, const char* writer,
                   Fill&& fill) {
  // An empty map writes nothing and succeeds. A failure stops at that object, with the chunks of
  // the earlier ones already in out.
  for (const auto& entry : map) {
    const auto& object = *entry.second;
    if (!KChunkWriter::Write(out, id, writer,
                             [&](KChunkWriter& chunk) { return fill(chunk, object); }))
      return false;
  }
  return true;
}

// The returned function holds a reference, not a copy, so the object has to outlive both runs of
// the chunk.
template <class T>
auto SaveBody(const T& object) {
  return [&object](std::ostream& out, int& counter) { return object.Save(out, counter); };
}

// A track sub-chunk, when the object has the track.
bool SaveTrack(KChunkWriter& chunk, std::uint32_t id, const KBezierSpline* track) {
  // A missing track is a success without any bytes: its absence from the chunk is the only sign of
  // it.
  return track == nullptr || chunk.Sub(id, SaveBody(*track));
}

// For objects with PositionSpline, RotationSpline and ScaleSpline; lights and cameras list their
// own tracks, as they save no scale track.
template <class T>
bool SaveTransformTracks(KChunkWriter& chunk, const T& object) {
  return SaveTrack(chunk, DocPositionTrack, object.PositionSpline.get()) &&
         SaveTrack(chunk, DocRotationTrack, object.RotationSpline.get()) &&
         SaveTrack(chunk, DocScaleTrack, object.ScaleSpline.get());
}

// The texts sub-chunk of an object, after its other sub-chunks: only when
// the object has a text the Western code page cannot hold.
bool SaveTexts(KChunkWriter& chunk, const KDocumentTexts& texts) {
  if (texts.Empty()) return true;
  return chunk.Sub(DocTexts,
                   [&texts](std::ostream& out, int& counter) { return texts.Save(out, counter); });
}

// Shortcut for objects with a single text. body and field tell which field of which sub-chunk the
// text belongs to.
bool SaveTexts(KChunkWriter& chunk, std::uint32_t body, std::uint32_t field,
               const std::string& text) {
  KDocumentTexts texts;
  texts.Add(body, field, text);
  return SaveTexts(chunk, texts);
}

}  // namespace

KSceneDocumentWriter::KSceneDocumentWriter(const KScene& scene) : scene_(scene) {}

// Replaces the extension of the name, or adds one if there is none. A dot before the last slash
// belongs to a folder: "a/b.txt" gives "a/b.omb", but in "dir.v2/scene" the dot at 3 lies before
// the name at 7, so the result is "dir.v2/scene.omb".
std::string KSceneDocumentWriter::DocumentPath(const std::string& target) {
  const std::size_t slash = target.find_last_of('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = target.find_last_of('.');
  if (dot == std::string::npos || dot < nameStart) return target + ".omb";
  return target.substr(0, dot) + ".omb";
}

bool KSceneDocumentWriter::SaveFile(const std::string& path, const char* writer,
                                    KFileProblem& problem) {
  // Cleared first, so that a problem left from an earlier save does not survive a success.
  problem = {};
  KAtomicFile file(path);
  if (!file.IsOpen()) {
    WriteErrorLog("%s Can not open file for writing: %s", writer, file.Error().c_str());
    problem = KFileProblem::CannotWrite(file.Reason());
    return false;
  }
  bool written = false;
  // Running out of memory is kept apart from a refused write, as the user is told a different
  // problem for each. written stays false unless SaveDocument returns true.
  if (RanOutOfMemory([&] { written = SaveDocument(file.Stream()); })) {
    problem = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    return false;
  }
  if (!written) {
    // An empty reason means the file has no error to report, so the message blames the content of
    // the scene instead.
    problem = KFileProblem::CannotWrite(
        file.Reason().empty() ? "a part of the scene cannot be written into a document"
                              : file.Reason());
    return false;
  }
  // Flushed before Commit so that no bytes are still waiting in the stream. The chunk writers
  // don't flush this stream themselves.
  file.Stream().flush();
  if (!file.Commit()) {
    WriteErrorLog("%s Error during saving file '%s'", writer, file.Error().c_str());
    problem = KFileProblem::CannotWrite(file.Reason());
    return false;
  }
  return true;
}

bool KSceneDocumentWriter::SaveDocument(std::ostream& out) {
  int counter = 0;
  // The header is two plain ints with no chunk head, so its counter is not checked against
  // anything. The shift binds tighter than the |, which puts the version into the top byte of the
  // second int: version 1 adds 0x01000000.
  if (!KStreamUtils::Save(out, counter, static_cast<int>(DocHeaderFirst),
                          "KScene::Save Error during saving file (1)") ||
      !KStreamUtils::Save(out, counter,
                          static_cast<int>(DocHeaderSecond | KScene::DocumentVersion << 24),
                          "KScene::Save Error during saving file (2)"))
    return false;
  // This is the order of the chunks in the file. Each call runs only if those before it succeeded.
  return SaveData(out) && SaveMaterialsData(out) && SaveLights(out) && SaveCamerasData(out) &&
         SaveGeometryInstancesData(out) && SaveGeometryGroupsData(out) &&
         SaveGeometryResourcesData(out) && SaveTextures(out) && SaveViewportData(out) &&
         SaveActiveViewportData(out);
}

// Uses Body directly, so the values follow the chunk's own head with no sub-chunk head between.
bool KSceneDocumentWriter::SaveData(std::ostream& out) {
  return KChunkWriter::Write(out, DocSceneData, "KScene::SaveData", [this](KChunkWriter& chunk) {
    return chunk.Body([this](std::ostream& o, int& c) { return SaveDataBody(o, c); });
  });
}

bool KSceneDocumentWriter::SaveDataBody(std::ostream& out, int& counter) const {
  // One message for each value, in the order of the calls below, so that the log tells which value
  // failed. A value added to the chain needs its entry at the same place here.
  static const char* const M[] = {
      "KScene::SaveDataBody Error during saving file (1)",
      "KScene::SaveDataBody Error during saving file (2)",
      "KScene::SaveDataBody Error during saving file (3)",
      "KScene::SaveDataBody Error during saving file (4)",
      "KScene::SaveDataBody Error during saving file (5)",
      "KScene::SaveDataBody Error during saving file (6)",
      "KScene::SaveDataBody Error during saving file (7)",
      "KScene::SaveDataBody Error during saving file (8)",
      "KScene::SaveDataBody Error during saving file (9)",
      "KScene::SaveDataBody Error during saving file (10)",
      "KScene::SaveDataBody Error during saving file (11)",
      "KScene::SaveDataBody Error during saving file (12)",
      "KScene::SaveDataBody Error during saving file (13)",
      "KScene::SaveDataBody Error during saving file (14)",
      "KScene::SaveDataBody Error during saving file (15)",
      "KScene::SaveDataBody Error during saving file (16)",
      "KScene::SaveDataBody Error during saving file (17)",
      "KScene::SaveDataBody Error during saving file (18)",
  };
  const KSceneParameters& p = scene_.GetParameters();
  // Keeps the 32 bits and changes only the type handed to Save: an OffsetX of -1 goes in as
  // 4294967295.
  auto u = [](int value) { return static_cast<unsigned>(value); };
  // The values carry no names or tags, so their order and types are the layout itself; moving or
  // retyping one changes the meaning of those after it.
  return KStreamUtils::Save(out, counter, u(p.Width), M[0]) &&
         KStreamUtils::Save(out, counter, u(p.Height), M[1]) &&
         KStreamUtils::Save(out, counter, u(p.FramesPerSecond), M[2]) &&
         KStreamUtils::Save(out, counter, u(p.OffsetX), M[3]) &&
         KStreamUtils::Save(out, counter, u(p.OffsetY), M[4]) &&
         KStreamUtils::Save(out, counter, p.NearZ, M[5]) &&
         KStreamUtils::Save(out, counter, p.FarZ, M[6]) &&
         KStreamUtils::Save(out, counter, u(p.TotalFrames), M[7]) &&
         KStreamUtils::Save(out, counter, p.Reserved, M[8]) &&
         KStreamUtils::Save(out, counter, p.BackgroundColor, M[9]) &&
         KStreamUtils::Save(out, counter, static_cast<int>(p.ActiveCameraId), M[10]) &&
         KStreamUtils::Save(out, counter, p.PlayAfterLoad, M[11]) &&
         KStreamUtils::Save(out, counter, p.LoopPlay, M[12]) &&
         KStreamUtils::Save(out, counter, p.Antialiasing, M[13]) &&
         KStreamUtils::Save(out, counter, p.PlayOnMouseOver, M[14]) &&
         KStreamUtils::Save(out, counter, p.AmbientColor, M[15]) &&
         KStreamUtils::Save(out, counter, p.EnableResizing, M[16]) &&
         KStreamUtils::Save(out, counter, p.EnableMouseEvents, M[17]);
}

bool KSceneDocumentWriter::SaveMaterialsData(std::ostream& out) {
  return SavePerObject(out, scene_.Objects().Materials(), DocMaterial, "KScene::SaveMaterialsData",
                       [](KChunkWriter& chunk, const KMaterial& material) {
                         return chunk.Sub(DocMaterialBody, SaveBody(material)) &&
                                SaveTexts(chunk, DocMaterialBody, DocMaterialName,
                                          material.Parameters.Name);
                       });
}

bool KSceneDocumentWriter::SaveLights(std::ostream& out) {
  return SavePerObject(out, scene_.Objects().Lights(), DocLight, "KScene::SaveLights",
                       [](KChunkWriter& chunk, const KLight& light) {
                         // The body comes first, then the tracks that exist, then the text. Lights
                         // have no scale track to save.
                         return chunk.Sub(DocLightBody, SaveBody(light)) &&
                                SaveTrack(chunk, DocPositionTrack, light.PositionSpline.get()) &&
                                SaveTrack(chunk, DocRotationTrack, light.RotationSpline.get()) &&
                                SaveTexts(chunk, DocLightBody, DocLightName, light.Parameters.Name);
                       });
}

bool KSceneDocumentWriter::SaveCamerasData(std::ostream& out) {
  // Every camera has a target track, a free one too: it is kept for the
  // day the camera becomes targeted.
  return SavePerObject(out, scene_.Objects().Cameras(), DocCamera, "KScene::SaveCamerasData",
                       [](KChunkWriter& chunk, const KCamera& camera) {
                         return chunk.Sub(DocCameraBody, SaveBody(camera)) &&
                                SaveTrack(chunk, DocPositionTrack, camera.PositionSpline.get()) &&
                                SaveTrack(chunk, DocTargetTrack, camera.TargetSpline.get()) &&
                                SaveTrack(chunk, DocRotationTrack, camera.RotationSpline.get()) &&
                                SaveTexts(chunk, DocCameraBody, DocCameraName,
                                          camera.Parameters.Name);
                       });
}

bool KSceneDocumentWriter::SaveGeometryInstancesData(std::ostream& out) {
  return SavePerObject(
      out, scene_.Objects().Instances(), DocInstance, "KScene::SaveGeometryInstancesData",
      [](KChunkWriter& chunk, const KGeometryInstance& instance) {
        // Name and link go into one collection, so the instance gets at most one texts sub-chunk.
        // It is built again in each run and must come out the same, which holds while the instance
        // is unchanged.
        KDocumentTexts texts;
        texts.Add(DocInstanceBody, DocInstanceName, instance.Parameters.Name);
        texts.Add(DocInstanceBody, DocInstanceLinkURL, instance.Parameters.LinkURL);
        return chunk.Sub(DocInstanceBody, SaveBody(instance)) &&
               SaveTransformTracks(chunk, instance) && SaveTexts(chunk, texts);
      });
}

bool KSceneDocumentWriter::SaveGeometryGroupsData(std::ostream& out) {
  return SavePerObject(out, scene_.Objects().Groups(), DocGroup, "KScene::SaveGeometryGroupsData",
                       [](KChunkWriter& chunk, const KGeometryGroup& group) {
                         return chunk.Sub(DocGroupBody, SaveBody(group)) &&
                                SaveTransformTracks(chunk, group) &&
                                SaveTexts(chunk, DocGroupBody, DocGroupName, group.Parameters.Name);
                       });
}

// Has its own loop instead of SavePerObject because some resources are skipped, the chunk id
// depends on the kind of resource, and the parts depend on its creator.
bool KSceneDocumentWriter::SaveGeometryResourcesData(std::ostream& out) {
  const char* const writer = "KScene::SaveGeometryResourcesData";
  for (const auto& [id, resource] : scene_.Objects().Resources()) {
    // Letters and clones are made again from their text and source.
    if (resource->StoredCreatorType >= 200 && resource->Creator == nullptr) continue;
    if (resource->GetCreatorType() >= 200) continue;
    auto* creator = KGeometryResourceBaseCreator::Of(resource.get());
    const KGeometryResourceCreatorType type =
        creator != nullptr ? creator->GetType() : CreatorTypeNone;
    // Both ends belong to the range. The code below uses creator without a null test once known is
    // true, so CreatorTypeNone, the type given for a null creator, must stay outside it.
    const bool known = type >= CreatorTypeRadialExtrude && type <= CreatorTypeGeometry;
    // Picks the chunk id further down. The contents are put together in the same way for both
    // kinds.
    const bool isArray = dynamic_cast<KGeometryResourceArray*>(resource.get()) != nullptr;
    KGeometryResource& r = *resource;
    // Collected once before the chunk, so both runs save the same collection and the log line for
    // an unknown creator appears once and not twice.
    KDocumentTexts texts;
    texts.Add(DocResourceRecord, DocResourceName, r.Name);
    texts.Add(DocResourceRecord, DocResourceSecondName, r.SecondName);
    if (!known) {
      // A resource whose creator this program does not have (from an older
      // file or an importer): its record alone keeps its name and id, so
      // that the rest of the scene is still saved.
      WriteErrorLog("KScene::SaveGeometryResourcesData Unknown creator type parameters");
    } else if (const auto* text = dynamic_cast<const KGeometryResourceTextCreator*>(creator)) {
      // The texts are filed under the same id as the sub-chunk of the creator's own data, which is
      // how they are tied to it.
      const std::uint32_t body = static_cast<std::uint32_t>(GetCreatorChunkId(type));
      texts.Add(body, DocTextCreatorText, text->GetParameters().Text);
      texts.Add(body, DocTextCreatorFontName, text->GetParameters().FontName);
    }
    // Order of the parts: record, common creator data, the creator's own data, the mesh if the
    // creator stores it, texts. With an unknown creator only the record and the texts are written,
    // and creator is not touched.
    const auto fill = [&](KChunkWriter& chunk) {
      if (!chunk.Sub(DocResourceRecord, [&r](std::ostream& o, int& c) { return r.SaveData(o, c); }))
        return false;
      if (!known) return SaveTexts(chunk, texts);
      return chunk.Sub(
                 CommonCreatorChunkId,
                 [creator](std::ostream& o, int& c) { return creator->SaveCommonData(o, c); }) &&
             chunk.Sub(static_cast<std::uint32_t>(GetCreatorChunkId(type)),
                       [creator](std::ostream& o, int& c) { return creator->SaveData(o, c); }) &&
             (!creator->StoresGeometry() ||
              chunk.Sub(DocStoredMesh,
                        [&r](std::ostream& o, int& c) { return r.SaveGeometryDataBody(o, c); })) &&
             SaveTexts(chunk, texts);
    };
    if (!KChunkWriter::Write(out, isArray ? DocResourceArray : DocResource, writer, fill))
      return false;
  }
  return true;
}

bool KSceneDocumentWriter::SaveTextures(std::ostream& out) {
  return SavePerObject(out, scene_.Objects().Textures(), DocTexture, "KScene::SaveTextures",
                       [](KChunkWriter& chunk, const KTexture& texture) {
                         return chunk.Sub(DocTextureBody, SaveBody(texture)) &&
                                SaveTexts(chunk, DocTextureBody, DocTextureName,
                                          texture.Parameters.Name);
                       });
}

namespace {

// The index comes first and says which view the remaining values belong to, as each view has a
// chunk of its own.
bool SaveViewportDataBody(std::ostream& out, int& counter, const KSceneViews::Viewport& view,
                          int index) {
  return KStreamUtils::Save(out, counter, index,
                            "SaveViewportDataBody Error during saving file (1)") &&
         KStreamUtils::Save(out, counter, view.Rotation,
                            "SaveViewportDataBody Error during saving file (2)") &&
         KStreamUtils::Save(out, counter, view.Pan,
                            "SaveViewportDataBody Error during saving file (3)") &&
         KStreamUtils::Save(out, counter, view.Zoom,
                            "SaveViewportDataBody Error during saving file (4)") &&
         KStreamUtils::Save(out, counter, view.ViewMode,
                            "SaveViewportDataBody Error during saving file (5)");
}

}  // namespace

bool KSceneDocumentWriter::SaveViewportData(std::ostream& out) {
  for (const auto& entry : scene_.GetViews().Viewports()) {
    const KSceneViews::Viewport& view = entry.second;
    // The map's key is saved as an int, so a view is identified by its key and not by its position
    // in the file.
    const int viewIndex = static_cast<int>(entry.first);
    if (!KChunkWriter::Write(out, DocView, "KScene::SaveViewportData", [&](KChunkWriter& chunk) {
          return chunk.Body(
              [&](std::ostream& o, int& c) { return SaveViewportDataBody(o, c, view, viewIndex); });
        }))
      return false;
  }
  return true;
}

bool KSceneDocumentWriter::SaveActiveViewportData(std::ostream& out) {
  return KChunkWriter::Write(
      out, DocActiveView, "KScene::SaveActiveViewportData", [this](KChunkWriter& chunk) {
        return chunk.Body(
            [this](std::ostream& o, int& c) { return SaveActiveViewportDataBody(o, c); });
      });
}

// These two values concern the views as a whole, so they are saved once, after the chunks of the
// single views.
bool KSceneDocumentWriter::SaveActiveViewportDataBody(std::ostream& out, int& counter) const {
  const KSceneViews& views = scene_.GetViews();
  return KStreamUtils::Save(out, counter, views.GetActiveView(),
                            "KScene::SaveActiveViewportDataBody Error during saving file (1)") &&
         KStreamUtils::Save(out, counter, views.GetFourViews(),
                            "KScene::SaveActiveViewportDataBody Error during saving file (2)");
}
