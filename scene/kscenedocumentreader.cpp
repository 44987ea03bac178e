/*
 * Reads a scene document from memory into the scene, its settings and its views. LoadChunks checks
 * the eight header bytes, whose version byte picks one of two sets of loaders, then walks the
 * top-level chunks in file order and hands each known one to the loader for its id. Settings and
 * views are written straight into settings_ and views_; lights, cameras, materials, textures,
 * instances and groups are built outside the scene by LoadObject and entered once their sub-chunks
 * are read; meshes go through KResourceRead. A loader that returns false stops the walk, and
 * problem_ then tells the user where; nothing here takes back what earlier chunks entered.
 * ObjectCount is a separate, cheap pass that looks at chunk heads alone.
 */
#include "scene/kscenedocumentreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/kbuildbudget.h"
#include "core/klog.h"
#include "core/kmatrix.h"
#include "core/kmemory.h"
#include "core/kmemorystream.h"
#include "core/kprogress.h"
#include "core/krecordreader.h"
#include "core/kregularfile.h"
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
#include "scene/kdocumentchunks.h"
#include "scene/kdocumenttexts.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentids.h"
#include "scene/ksceneobjects.h"
#include "scene/kscenesettings.h"
#include "scene/ksceneviews.h"

namespace {

using Step = KDocumentChunks::Step;

template <class Read>
bool WithStream(std::string_view body, Read&& read) {
  return KDocumentChunks::WithStream(body, std::forward<Read>(read));
}

// The sub-chunks of a container; reader names it in the messages (null for
// the older layout, whose short heads fail silently).
template <class Take>
bool ReadContainer(std::string_view body, const char* reader, Take&& take) {
  // The name is needed even when quiet, so the older layout passes "KScene::Load"; a null reader
  // is what switches the messages off.
  return KDocumentChunks::ForEach(body, reader != nullptr ? reader : "KScene::Load",
                                  reader == nullptr, std::forward<Take>(take));
}

// Reads one spline from its sub-chunk. A null track means the object has no such spline: that is
// logged and fails the object, and with it the load, rather than skipping the sub-chunk. A
// negative keyVersion selects LoadData; zero and up go to Load as the key layout.
bool LoadTrack(KBezierSpline* track, std::string_view body, int keyVersion) {
  if (track == nullptr) {
    WriteErrorLog(
        "KSceneDocumentReader::LoadChunks track sub-chunk for a track the object does not have");
    return false;
  }
  return WithStream(body, [&](std::istream& in, int size) {
    return keyVersion < 0 ? track->LoadData(in, size) : track->Load(in, size, keyVersion);
  });
}

// Version-1 tracks are read with LoadData (-1), older ones with their key
// layout.
constexpr int CurrentKeys = -1;

// One key track of an object: its chunk id, the id of its key layout 0
// (none: 0) and the spline it fills.
struct TrackSlot {
  std::uint32_t id;
  std::uint32_t idV0;
  // Not owned, and may be null; LoadTrack then refuses a sub-chunk meant for it.
  KBezierSpline* track;
};

// The key tracks of an object, of the current layout or the older one
// (older), whose objects may also take tracks of key layout 0 (olderKeys).
// Any other id is skipped.
bool TakeTrack(std::initializer_list<TrackSlot> slots, std::uint32_t id, std::string_view body,
               bool older, bool olderKeys) {
  // The key layout comes from which id matched and from the document's version, not from
  // DocLayoutVersion, which would be wrong for these ids: 0x1103 would give 3 though its keys have
  // layout 0. So 0x1201 is read with LoadData in a current document and with key layout 1 in an
  // older one, while 0x1100 is read with key layout 0 if olderKeys is set and skipped otherwise.
  for (const TrackSlot& slot : slots) {
    if (id == slot.id) return LoadTrack(slot.track, body, older ? 1 : CurrentKeys);
    // The test against 0 keeps a slot that has no layout 0 form from matching a sub-chunk whose id
    // is 0.
    if (olderKeys && slot.idV0 != 0 && id == slot.idV0) return LoadTrack(slot.track, body, 0);
  }
  // An id of no slot counts as read, so that an unfamiliar sub-chunk does not fail its object.
  return true;
}

// The transform tracks of an instance or a group (position, rotation, scale).
template <class T>
bool TakeTransformTrack(T& object, std::uint32_t id, std::string_view body, bool older,
                        bool olderKeys) {
  // The splines are passed as plain pointers for the length of this call; the object keeps them.
  return TakeTrack({{DocPositionTrack, DocPositionTrackV0, object.PositionSpline.get()},
                    {DocRotationTrack, DocRotationTrackV0, object.RotationSpline.get()},
                    {DocScaleTrack, DocScaleTrackV0, object.ScaleSpline.get()}},
                   id, body, older, olderKeys);
}

// The tracks of a light (position, rotation) or a camera (and its target).
bool TakeLightTrack(KLight& light, std::uint32_t id, std::string_view body, bool older) {
  // older is passed twice: an older light may hold tracks of either key layout, a current one has
  // LoadData's form alone. Cameras do the same.
  return TakeTrack({{DocPositionTrack, DocPositionTrackV0, light.PositionSpline.get()},
                    {DocRotationTrack, DocRotationTrackV0, light.RotationSpline.get()}},
                   id, body, older, older);
}

bool TakeCameraTrack(KCamera& camera, std::uint32_t id, std::string_view body, bool older) {
  return TakeTrack({{DocPositionTrack, DocPositionTrackV0, camera.PositionSpline.get()},
                    {DocRotationTrack, DocRotationTrackV0, camera.RotationSpline.get()},
                    {DocTargetTrack, DocTargetTrackV0, camera.TargetSpline.get()}},
                   id, body, older, older);
}

// What a top-level chunk holds, in the user's words.
std::string ChunkPart(std::uint32_t id) {
  // Both ids of the views, of the settings and of the meshes share one wording, since the user
  // does not see chunks. An id not listed gives an empty text, which the callers pass on as it is.
  switch (id) {
    case DocView:
    case DocActiveView:
      return "its views";
    case DocSceneData:
    case DocSceneDataV1:
      return "its settings";
    case DocLight:
      return "its lights";
    case DocTexture:
      return "its textures";
    case DocCamera:
      return "its cameras";
    case DocMaterial:
      return "its surfaces";
    case DocInstance:
      return "its objects";
    case DocGroup:
      return "its groups";
    case DocResource:
    case DocResourceArray:
      return "its meshes";
    default:
      return {};
  }
}

constexpr const char* DocumentFormat = "an Ombrisk 3D document";

}  // namespace

KFileProblem KSceneDocumentReader::TooLargeProblem() {
  return KFileProblem::NotThisFormat(DocumentFormat, "it is larger than any document can be");
}

// Counts the instance chunks of a current-version document without reading their bodies. Returns
// -1 for a file that cannot be opened, is not a regular file, is too large, has another header
// (the older version byte included) or whose chunks do not fit its size; 0 means a well-formed
// document without instances.
int KSceneDocumentReader::ObjectCount(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, and O_NOFOLLOW refuses a
  // symbolic link as the last part of the path. What was opened is then examined through the
  // descriptor, so the path cannot come to name something else in between.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat status {};
  int count = -1;
  char head[8];
  // A little-endian word of head, built from the highest byte down, so the result does not depend
  // on the machine's byte order. The cast to unsigned char stops a byte of 0x80 or more from
  // spreading its sign over the other bits.
  const auto word = [&head](int at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(head[at + i]);
    return value;
  };
  // The order matters: the type and size are known before anything is read, and word is called
  // after pread has filled all eight bytes. A file shorter than the header fails at pread and
  // leaves count at -1.
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= MaxDocumentSize &&
      ::pread(fd, head, 8, 0) == 8 && word(0) == DocHeaderFirst &&
      word(4) == (DocHeaderSecond | 1u << 24)) {
    // Every chunk head in turn, each body skipped; the last must end at the
    // file's end (one to three stray bytes after it, as the reader takes).
    count = 0;
    std::int64_t at = 8;
    // With 30 bytes and one chunk whose size word is 12, at goes from 8 to 28; the two bytes left
    // are fewer than four and end the walk as a good file. Four to seven bytes left are a cut
    // chunk head and give -1.
    while (status.st_size - at >= 4) {
      // The first test also guards the third: with at least eight bytes left the subtraction
      // cannot go below zero before it is turned unsigned. The size word is compared in 64 bits,
      // so a size near 4 GB does not wrap round and pass.
      if (status.st_size - at < 8 || ::pread(fd, head, 8, at) != 8 ||
          word(4) > static_cast<std::uint64_t>(status.st_size - at - 8)) {
        // The objects counted so far are given up too: a file that ends inside a chunk has no
        // count.
        count = -1;
        break;
      }
      if (word(0) == DocInstance) ++count;
      // The addition is made in 64 bits; the check above has already shown that it lands at or
      // before the file's end.
      at += 8 + static_cast<std::int64_t>(word(4));
    }
  }
  ::close(fd);
  return count;
}

// Reads a whole document from bytes, header included. It returns false at the first failure, with
// problem_ set except after a cancel; the objects of the chunks before stay in the scene, so the
// caller has to deal with a partly filled one.
bool KSceneDocumentReader::LoadChunks(std::string_view bytes) {
  // Cleared first, so that a reader used again does not report the last document's problem; a
  // cancelled load returns with it still empty.
  problem_ = {};
  if (bytes.size() < 8) {
    WriteErrorLog(bytes.size() < 4 ? "KScene::Load Error during laoding header (1)"
                                   : "KScene::Load Error during laoding header (2)");
    // The start of a header ("Ombrisk" and the version byte) cut short, or
    // no document at all.
    const std::string_view mark = "Ombrisk";
    // Both sides are cut to the shorter length: "Omb" is compared with the first three letters and
    // reported as a document cut short, while "PK" differs at once and is reported as another
    // format. An empty file is tested apart, because an empty text would match the start of the
    // mark.
    problem_ =
        !bytes.empty() && mark.substr(0, bytes.size()) == bytes.substr(0, mark.size())
            ? KFileProblem::ShorterThanHeader(static_cast<std::int64_t>(bytes.size()), "a document")
            : KFileProblem::NotThisFormat(DocumentFormat);
    return false;
  }
  if (static_cast<std::int64_t>(bytes.size()) > MaxDocumentSize) {
    WriteErrorLog("KSceneDocumentReader::LoadChunks file of %zu bytes is too large", bytes.size());
    problem_ = TooLargeProblem();
    return false;
  }
  KDocumentChunks header(bytes.substr(0, 8));
  // The header is eight bytes, as a chunk head is, so it is read as one: Id gives the first word
  // and Size the second. The result of Next is not looked at, because the second word is text here
  // and no body of that size follows.
  header.Next();
  const std::uint32_t first = header.Id();
  const std::uint32_t second = header.Size();
  // The version byte is the top byte of the second word: 1 is the current layout, 0 the older one,
  // and anything else is refused just below. From here on current decides which loaders the same
  // chunk ids go to.
  const bool current = second == (DocHeaderSecond | 1u << 24);
  if (first != DocHeaderFirst || (!current && second != DocHeaderSecond)) {
    WriteErrorLog("KScene::Load unknown file format");
    problem_ = KFileProblem::NotThisFormat(DocumentFormat);
    return false;
  }

  // The walk starts after the header, so its offsets are eight less than those in the file.
  KDocumentChunks chunks(bytes.substr(8));
  // Counts the header too, so the share read starts a little above zero: with 1000 bytes in all,
  // 992 are left at the first step and the share is 0.008.
  const double total = static_cast<double>(bytes.size());
  for (;;) {
    // The share read so far; a cancelled read ends as a failed one.
    if (!KProgress::Step(1.0 - static_cast<double>(chunks.Left()) / total)) {
      WriteErrorLog("KSceneDocumentReader::LoadChunks cancelled");
      return false;
    }
    // One to three stray bytes after the last chunk end the document too.
    if (chunks.Left() < 4) break;
    // Taken before Next moves on, so that before and the share after it enclose this chunk. In a
    // file of 1000 bytes, a chunk that leaves 792 bytes before it and 392 after it runs from 0.208
    // to 0.608.
    const double before = 1.0 - static_cast<double>(chunks.Left()) / total;
    // At least four bytes are left here, so the id is whole even when the size is cut off, and
    // ChunkPart can still name what is missing.
    const Step step = chunks.Next();
    // The work of a chunk (a large mesh's normals) tells its progress
    // within the chunk's share of the bytes.
    KProgress::Part chunkPart(before, 1.0 - static_cast<double>(chunks.Left()) / total);
    if (step == Step::ShortSize || step == Step::Overrun)
      problem_ =
          KFileProblem::EndsEarly(static_cast<std::int64_t>(bytes.size()), ChunkPart(chunks.Id()));
    if (step == Step::ShortSize) {
      // An older document fails here without a log line, as its short heads do inside containers;
      // problem_ is set for both versions.
      if (current) WriteErrorLog("KScene::Load Error during laoding header (3)");
      return false;
    }
    if (step == Step::Overrun) {
      WriteErrorLog(
          "KSceneDocumentReader::LoadChunks chunk %#x of %u bytes runs past the end of the file",
          chunks.Id(), chunks.Size());
      return false;
    }
    const std::uint32_t id = chunks.Id();
    const std::string_view body = chunks.Body();
    bool read = true;
    // Both switches are needed because the two versions share the top-level ids but not the layout
    // of the bodies behind them. An id without a case leaves read true, so the chunk is passed
    // over; the current version logs that, the older one does not.
    if (current) {
      switch (id) {
        case DocView:
          read = LoadViewportDataBody(body);
          break;
        case DocActiveView:
          read = LoadActiveViewportData(body);
          break;
        case DocSceneData:
          read = LoadData(body);
          break;
        case DocLight:
          read = LoadLightsData(body);
          break;
        case DocTexture:
          read = LoadTexturesData(body);
          break;
        case DocCamera:
          read = LoadCamerasData(body);
          break;
        case DocMaterial:
          read = LoadMaterialsData(body);
          break;
        case DocInstance:
          read = LoadGeometryInstanceData(body);
          break;
        case DocGroup:
          read = LoadGeometryGroupData(body);
          break;
        case DocResource:
          read = LoadGeometryResourceData(body, false);
          break;
        case DocResourceArray:
          read = LoadGeometryResourceData(body, true);
          break;
        default:
          WriteErrorLog("KScene::Load skipping chunk");
          break;
      }
      if (!read) WriteErrorLog("KScene::Load error durring load");
    } else {
      switch (id) {
        case DocView:
          read = LoadViewportParameters(body);
          break;
        case DocActiveView:
          read = LoadActiveViewportParameters(body);
          break;
        case DocSceneData:
        case DocSceneDataV1:
          // Of the ids in this switch, the settings carry their layout in the chunk id itself:
          // 0x1000 gives 0 and 0x1001 gives 1.
          read = LoadSceneParameters(body, DocLayoutVersion(id));
          break;
        case DocLight:
          read = LoadLight(body);
          break;
        case DocTexture:
          read = LoadTexture(body);
          break;
        case DocCamera:
          read = LoadCamera(body);
          break;
        case DocInstance:
          read = LoadGeometryInstance(body);
          break;
        case DocGroup:
          read = LoadGeometryGroup(body);
          break;
        case DocResource:
          read = LoadGeometryResource(body, false);
          break;
        case DocResourceArray:
          read = LoadGeometryResource(body, true);
          break;
        default:
          break;
      }
    }
    if (!read) {
      // The 8 is the header, which the walk's offsets leave out; the user is told a place in the
      // file.
      problem_ = KFileProblem::DamagedAtByte(static_cast<std::int64_t>(8 + chunks.Offset()),
                                             ChunkPart(id));
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Settings and views

namespace {

// Values no editor writes, brought back to the defaults with a log line,
// so that no later step (the player, the timeline, the projection) works
// with them.
void CheckParameters(KSceneParameters& p, const char* reader) {
  // Default-built parameters are the source of the fallbacks, so a default changed in
  // KSceneParameters is followed here.
  const KSceneParameters defaults;
  // The name goes into the log and bad is worked out by the caller. Both auto parameters let one
  // lambda serve integer and floating-point fields.
  auto check = [&](auto& field, auto fallback, bool bad, const char* name) {
    if (!bad) return;
    WriteErrorLog("%s %s out of range; the default is used", reader, name);
    field = fallback;
  };
  check(p.Width, defaults.Width, p.Width <= 0, "width");
  check(p.Height, defaults.Height, p.Height <= 0, "height");
  check(p.FramesPerSecond, defaults.FramesPerSecond, p.FramesPerSecond <= 0, "frame rate");
  check(p.TotalFrames, defaults.TotalFrames, p.TotalFrames <= 0, "frame count");
  // Written as not greater than zero so that a NaN, for which every comparison is false, is caught
  // as well; isfinite then catches infinity.
  check(p.NearZ, defaults.NearZ, !(p.NearZ > 0.0f) || !std::isfinite(p.NearZ), "near plane");
  check(p.Antialiasing, defaults.Antialiasing, p.Antialiasing < 0 || p.Antialiasing > 3,
        "antialiasing");
}

// Runs read with a record reader over the body; context is the name its messages carry. The result
// of read is passed back, so a record that ends too soon fails its chunk.
template <class Read>
bool ReadFields(std::string_view body, const char* context, Read&& read) {
  return WithStream(body, [&](std::istream& in, int size) {
    KRecordReader reader(in, size, context);
    return read(reader);
  });
}

// Reads a field stored as an unsigned word into a signed one. A value above the int range turns
// negative: 0xFFFFFFFF becomes -1, which CheckParameters replaces where it guards the field. A
// failed read leaves the field as it was.
bool ReadUnsigned(KRecordReader& reader, int& field, int number) {
  std::uint32_t value = 0;
  if (!reader.Read(value, number)) return false;
  field = static_cast<int>(value);
  return true;
}

// The reverse of ReadUnsigned: ids are stored as signed words but held unsigned, so a stored -1
// becomes 0xFFFFFFFF. The bits stay the same.
bool ReadId(KRecordReader& reader, unsigned& field, int number) {
  std::int32_t value = 0;
  if (!reader.Read(value, number)) return false;
  field = static_cast<unsigned>(value);
  return true;
}

}  // namespace

bool KSceneDocumentReader::LoadData(std::string_view body) {
  // The fields go straight into the live settings, not into a copy. When the body ends too soon,
  // those read before the end stay set and the rest keep the values they had.
  KSceneParameters& p = settings_.Record();
  const bool read = ReadFields(body, "KScene::LoadData", [&](KRecordReader& r) {
    std::int32_t reserved = 0;
    std::int32_t antialiasing = 0;
    if (!ReadUnsigned(r, p.Width, 1) || !ReadUnsigned(r, p.Height, 2) ||
        !ReadUnsigned(r, p.FramesPerSecond, 3) || !ReadUnsigned(r, p.OffsetX, 4) ||
        !ReadUnsigned(r, p.OffsetY, 5) || !r.Read(p.NearZ, 6) || !r.Read(p.FarZ, 7) ||
        !ReadUnsigned(r, p.TotalFrames, 8) || !r.Read(reserved, 9))
      return false;
    p.Reserved = reserved;
    if (!r.Read(p.BackgroundColor, 10) || !ReadId(r, p.ActiveCameraId, 11) ||
        !r.Read(p.PlayAfterLoad, 12) || !r.Read(p.LoopPlay, 13) || !r.Read(antialiasing, 14))
      return false;
    p.Antialiasing = antialiasing;
    if (!r.Read(p.PlayOnMouseOver, 15) || !r.Read(p.AmbientColor, 16)) return false;
    // The last two flags came later: older bodies end before them.
    if (r.Remaining() >= 1 && !r.Read(p.EnableResizing, 17)) return false;
    if (r.Remaining() >= 1 && !r.Read(p.EnableMouseEvents, 18)) return false;
    return true;
  });
  // Run even after a failed read, since the fields already taken over are in the settings by then.
  CheckParameters(p, "KScene::LoadData");
  return read;
}

bool KSceneDocumentReader::LoadSceneParameters(std::string_view body, int layoutVersion) {
  // Layout 1 adds the ambient colour, field 14, which accounts for the four bytes between 40 and
  // 44. The size must match exactly, longer bodies included, and a wrong one is refused before a
  // setting is touched.
  const std::size_t expected = layoutVersion == 0 ? 40 : 44;
  if (body.size() != expected) {
    WriteErrorLog("KScene::LoadSceneParameters Error during loading file (0) (version %d)",
                  layoutVersion == 0 ? 0 : 1);
    return false;
  }
  KSceneParameters& p = settings_.Record();
  const bool read = ReadFields(body, "KScene::LoadSceneParameters", [&](KRecordReader& r) {
    std::int32_t value = 0;
    // Field 7 is read only to move past its byte; fields 12 and 13 go into value for the same
    // reason and are not kept.
    std::uint8_t unused = 0;
    if (!r.Read(value, 1)) return false;
    p.Width = value;
    if (!r.Read(value, 2)) return false;
    p.Height = value;
    if (!r.Read(value, 3)) return false;
    p.FramesPerSecond = value;
    if (!r.Read(value, 4)) return false;
    p.TotalFrames = value;
    if (!r.Read(value, 5)) return false;
    p.Reserved = value;
    if (!r.Read(p.BackgroundColor, 6) || !r.Read(unused, 7) || !ReadId(r, p.ActiveCameraId, 8) ||
        !r.Read(p.PlayAfterLoad, 9) || !r.Read(p.LoopPlay, 10) || !r.Read(p.PlayOnMouseOver, 11) ||
        !r.Read(value, 12) || !r.Read(value, 13))
      return false;
    // Layout 0 ends at field 13, so its ambient colour stays as the settings had it.
    return layoutVersion == 0 || r.Read(p.AmbientColor, 14);
  });
  CheckParameters(p, "KScene::LoadSceneParameters");
  return read;
}

namespace {

// A view record, stored only when all five fields were read; an index the
// main window never stores is dropped, a mode it does not know becomes the
// perspective view (8 is the user view a rotated side view turns into).
bool ReadView(KSceneViews& views, std::string_view body, const char* context) {
  int index = 0;
  KSceneViews::Viewport view;
  const bool read = ReadFields(body, context, [&](KRecordReader& r) {
    return r.Read(index, 1) && r.Read(view.Rotation, 2) && r.Read(view.Pan, 3) &&
           r.Read(view.Zoom, 4) && r.Read(view.ViewMode, 5);
  });
  if (!read) return false;
  // A view that is dropped still counts as read: the chunk was whole, and the rest of the document
  // can be opened without it. Indices 0 to 3 are the four views.
  if (index < 0 || index > 3) {
    WriteErrorLog("%s view index %d out of range; the view is dropped", context, index);
    return true;
  }
  if (view.ViewMode > 8) {
    WriteErrorLog("%s view mode %u out of range; the default is used", context, view.ViewMode);
    // An unknown mode costs the view its mode alone; its rotation, pan and zoom are kept.
    view.ViewMode = 0;
  }
  if (!views.SetViewport(static_cast<unsigned>(index), view)) {
    WriteErrorLog("%s Memory error", context);
    return false;
  }
  return true;
}

bool ReadActiveView(KSceneViews& views, std::string_view body, const char* context) {
  // Both start from the present state, so that a body which ends too soon leaves the fields it
  // lacks unchanged when SetActive is called below.
  int view = views.GetActiveView();
  int four = views.GetFourViews();
  const bool read = ReadFields(
      body, context, [&](KRecordReader& r) { return r.Read(view, 1) && r.Read(four, 2); });
  if (view < 0 || view > 3) {
    WriteErrorLog("%s active view %d out of range; the default is used", context, view);
    view = 0;
  }
  // Called even when the read failed; the result still reports the failure, which ends the load.
  views.SetActive(view, four);
  return read;
}

}  // namespace

bool KSceneDocumentReader::LoadViewportDataBody(std::string_view body) {
  return ReadView(views_, body, "LoadViewportDataBody");
}

bool KSceneDocumentReader::LoadViewportParameters(std::string_view body) {
  if (body.size() != 36) {
    WriteErrorLog("KScene::LoadViewportParameters Error during loading file (0)");
    return false;
  }
  return ReadView(views_, body, "KScene::LoadViewportParameters");
}

bool KSceneDocumentReader::LoadActiveViewportData(std::string_view body) {
  return ReadActiveView(views_, body, "LoadActiveViewportData");
}

bool KSceneDocumentReader::LoadActiveViewportParameters(std::string_view body) {
  if (body.size() != 8) {
    WriteErrorLog("KScene::LoadActiveViewportParameters Error during loading file (0)");
    return false;
  }
  return ReadActiveView(views_, body, "KScene::LoadActiveViewportParameters");
}

// ---------------------------------------------------------------------------
// Lights, cameras, materials, textures

namespace {

// The texts an object's DocTexts sub-chunk gives in full, over the fields
// its body held.
void RestoreTexts(KLight& light, const KDocumentTexts& texts) {
  // The body id and the field number together are the key under which a text is looked up. The
  // current body's id is used for older documents too, so the numbers must stay those of the
  // current layout.
  texts.Restore(DocLightBody, DocLightName, light.Parameters.Name);
}
void RestoreTexts(KCamera& camera, const KDocumentTexts& texts) {
  texts.Restore(DocCameraBody, DocCameraName, camera.Parameters.Name);
}
void RestoreTexts(KMaterial& material, const KDocumentTexts& texts) {
  texts.Restore(DocMaterialBody, DocMaterialName, material.Parameters.Name);
}
void RestoreTexts(KTexture& texture, const KDocumentTexts& texts) {
  texts.Restore(DocTextureBody, DocTextureName, texture.Parameters.Name);
}
void RestoreTexts(KGeometryInstance& instance, const KDocumentTexts& texts) {
  texts.Restore(DocInstanceBody, DocInstanceName, instance.Parameters.Name);
  texts.Restore(DocInstanceBody, DocInstanceLinkURL, instance.Parameters.LinkURL);
}
void RestoreTexts(KGeometryGroup& group, const KDocumentTexts& texts) {
  texts.Restore(DocGroupBody, DocGroupName, group.Parameters.Name);
}
void RestoreTexts(KGeometryResource& resource, const KDocumentTexts& texts) {
  texts.Restore(DocResourceRecord, DocResourceName, resource.Name);
  texts.Restore(DocResourceRecord, DocResourceSecondName, resource.SecondName);
  // The text creator holds two texts of its own. For a resource with another creator, or with
  // none, the cast gives null and the resource's two names are the whole of it.
  if (auto* text = dynamic_cast<KGeometryResourceTextCreator*>(
          KGeometryResourceBaseCreator::Of(&resource))) {
    // The creator's parameters are taken out, changed and handed back as a set. Walk calls this
    // while builds are deferred, so the letters are built later, in Finish, from the full text
    // rather than from the one the code page could hold.
    KGeometryResourceTextCreatorParameters p = text->GetParameters();
    const auto body = static_cast<std::uint32_t>(GetCreatorChunkId(CreatorTypeText));
    texts.Restore(body, DocTextCreatorText, p.Text);
    texts.Restore(body, DocTextCreatorFontName, p.FontName);
    text->ExchangeParameters(p);
  }
}

}  // namespace

// Fills a new object from its container's sub-chunks (take reads each one),
// sets the animated ones to the current frame and enters it into the scene.
// reader names the container in the messages (null for the older layout),
// entered names the entry.
template <class T, class Take>
bool KSceneDocumentReader::LoadObject(std::unique_ptr<T> object, std::string_view body,
                                      const char* reader, const char* entered, Take&& take) {
  // MakeUniqueOrLog has the message for a failed allocation, so nothing is logged here.
  if (object == nullptr) return false;
  KDocumentTexts texts;
  // The full texts are gathered apart from the object while take reads the other sub-chunks. A
  // false from either one ends the container, and the unfinished object is freed without having
  // entered the scene.
  const bool read = ReadContainer(body, reader, [&](std::uint32_t id, std::string_view b) {
    return id == DocTexts ? texts.Load(b) : take(*object, id, b);
  });
  if (!read) return false;
  // Must follow the walk: the body's loader sets the same name fields and would overwrite texts
  // restored earlier.
  RestoreTexts(*object, texts);
  // Compiled for the types that have a SetFrame taking the scene's current frame and left out for
  // the others, so one template serves both. It comes after the tracks are read, because the pose
  // at a frame depends on them.
  if constexpr (requires { object->SetFrame(scene_.GetCurrentFrame()); })
    object->SetFrame(scene_.GetCurrentFrame());
  // Ownership passes to the scene's objects here, and the object must not be touched afterwards.
  return objects_.EnterLoaded(std::move(object), entered);
}

// The light is made with id 0 and no name, since what the document says about it is still to be
// read from its sub-chunks.
bool KSceneDocumentReader::LoadLightsData(std::string_view body) {
  return LoadObject(MakeUniqueOrLog<KLight>("KScene::LoadLightsData Memory error", &scene_,
                                            scene_.GetHistory(), std::string(), 0u, 0),
                    body, "KScene::LoadLightsData", "KScene::LoadLightsData",
                    [](KLight& light, std::uint32_t id, std::string_view b) {
                      if (id == DocLightBody)
                        return WithStream(
                            b, [&](std::istream& in, int size) { return light.Load(in, size); });
                      return TakeLightTrack(light, id, b, false);
                    });
}

bool KSceneDocumentReader::LoadLight(std::string_view body) {
  return LoadObject(
      MakeUniqueOrLog<KLight>("KScene::LoadLight Memory error", &scene_, scene_.GetHistory(),
                              std::string(), 0u, 0),
      body, nullptr, "KScene::LoadLight", [](KLight& light, std::uint32_t id, std::string_view b) {
        if (id == DocLightBody)
          return WithStream(
              b, [&](std::istream& in, int size) { return light.LoadParameters(in, size); });
        return TakeLightTrack(light, id, b, true);
      });
}

bool KSceneDocumentReader::LoadCamerasData(std::string_view body) {
  return LoadObject(MakeUniqueOrLog<KCamera>("KScene::LoadCamera Memory error", &scene_,
                                             scene_.GetHistory(), std::string(), 0u, 0),
                    body, "KScene::LoadCamerasData", "KScene::LoadCamerasData",
                    [](KCamera& camera, std::uint32_t id, std::string_view b) {
                      if (id == DocCameraBody)
                        return WithStream(
                            b, [&](std::istream& in, int size) { return camera.Load(in, size); });
                      return TakeCameraTrack(camera, id, b, false);
                    });
}

bool KSceneDocumentReader::LoadCamera(std::string_view body) {
  return LoadObject(MakeUniqueOrLog<KCamera>("KScene::LoadCamera Memory error", &scene_,
                                             scene_.GetHistory(), std::string(), 0u, 0),
                    body, nullptr, "KScene::LoadCamera",
                    [](KCamera& camera, std::uint32_t id, std::string_view b) {
                      // The id is also the layout: 0x3001 gives 1 and 0x3002 gives 2. Both are
                      // read by the same call, which is told which one it has.
                      if (id == DocCameraBody || id == DocCameraBodyV2)
                        return WithStream(b, [&](std::istream& in, int size) {
                          return camera.LoadParameters(in, size, DocLayoutVersion(id));
                        });
                      return TakeCameraTrack(camera, id, b, true);
                    });
}

bool KSceneDocumentReader::LoadMaterialsData(std::string_view body) {
  return LoadObject(MakeUniqueOrLog<KMaterial>("KScene::LoadMaterialsData Memory error",
                                               scene_.GetHistory(), &scene_, 0u, std::string()),
                    body, "KScene::LoadMaterialsData", "KScene::LoadMaterialsData",
                    [](KMaterial& material, std::uint32_t id, std::string_view b) {
                      // Materials take no tracks, so another id is passed over here without a look
                      // at its body.
                      if (id != DocMaterialBody) return true;
                      return WithStream(
                          b, [&](std::istream& in, int size) { return material.Load(in, size); });
                    });
}

bool KSceneDocumentReader::LoadTexturesData(std::string_view body) {
  return LoadObject(MakeUniqueOrLog<KTexture>("KScene::LoadTexture Memory error", &scene_,
                                              scene_.GetHistory(), std::string(), 0u),
                    body, "KScene::LoadTexturesData", "KScene::LoadTexturesData",
                    [](KTexture& texture, std::uint32_t id, std::string_view b) {
                      if (id != DocTextureBody) return true;
                      return WithStream(
                          b, [&](std::istream& in, int size) { return texture.Load(in, size); });
                    });
}

bool KSceneDocumentReader::LoadTexture(std::string_view body) {
  return LoadObject(MakeUniqueOrLog<KTexture>("KScene::LoadTexture Memory error", &scene_,
                                              scene_.GetHistory(), std::string(), 0u),
                    body, nullptr, "KScene::LoadTexture",
                    [](KTexture& texture, std::uint32_t id, std::string_view b) {
                      if (id != DocTextureBody) return true;
                      return WithStream(b, [&](std::istream& in, int size) {
                        return texture.LoadParameters(in, size);
                      });
                    });
}

// ---------------------------------------------------------------------------
// Instances and groups

bool KSceneDocumentReader::LoadGeometryInstanceData(std::string_view body) {
  return LoadObject(
      MakeUniqueOrLog<KGeometryInstance>("KScene::LoadGeometryInstanceData Memory error", &scene_,
                                         scene_.GetHistory(), std::string(), 0u, 0u),
      body, "KScene::LoadGeometryInstanceData", "KScene::LoadGeometryInstanceData",
      [](KGeometryInstance& instance, std::uint32_t id, std::string_view b) {
        if (id == DocInstanceBody)
          return WithStream(b, [&](std::istream& in, int size) { return instance.Load(in, size); });
        // The two flags are older and olderKeys: current instances have their tracks read by
        // LoadData, and the 0x11xx ids are skipped.
        return TakeTransformTrack(instance, id, b, false, false);
      });
}

bool KSceneDocumentReader::LoadGeometryInstance(std::string_view body) {
  return LoadObject(
      MakeUniqueOrLog<KGeometryInstance>("KScene::LoadGeometryInstance Memory error", &scene_,
                                         scene_.GetHistory(), std::string(), 0u, 0u),
      body, nullptr, "KScene::LoadGeometryInstance",
      [](KGeometryInstance& instance, std::uint32_t id, std::string_view b) {
        // Older instances come in two body layouts, 1 for 0x4001 and 2 for 0x4002, told apart by
        // the low five bits of the id.
        if (id == DocInstanceBody || id == DocInstanceBodyV2)
          return WithStream(b, [&](std::istream& in, int size) {
            return instance.LoadParameters(in, size, DocLayoutVersion(id));
          });
        return TakeTransformTrack(instance, id, b, true, true);
      });
}

bool KSceneDocumentReader::LoadGeometryGroupData(std::string_view body) {
  return LoadObject(
      MakeUniqueOrLog<KGeometryGroup>("KScene::LoadGeometryGroupData Memory error", &scene_,
                                      scene_.GetHistory(), std::string(), 0u, KMatrix()),
      body, "KScene::LoadGeometryGroupData", "KScene::LoadGeometryGroupData",
      [](KGeometryGroup& group, std::uint32_t id, std::string_view b) {
        if (id == DocGroupBody)
          return WithStream(b, [&](std::istream& in, int size) { return group.Load(in, size); });
        return TakeTransformTrack(group, id, b, false, false);
      });
}

bool KSceneDocumentReader::LoadGeometryGroup(std::string_view body) {
  return LoadObject(
      MakeUniqueOrLog<KGeometryGroup>("KScene::LoadGeometryGroup Memory error", &scene_,
                                      scene_.GetHistory(), std::string(), 0u, KMatrix()),
      body, nullptr, "KScene::LoadGeometryGroup",
      [](KGeometryGroup& group, std::uint32_t id, std::string_view b) {
        if (id == DocGroupBody)
          return WithStream(b, [&](std::istream& in, int size) {
            // A group body has the one id 0x4101, so the layout passed is 1.
            return group.LoadParameters(in, size, DocLayoutVersion(id));
          });
        // Unlike an older instance, an older group takes no tracks of key layout 0: 0x1201 is read
        // with key layout 1, but 0x1100 is skipped.
        return TakeTransformTrack(group, id, b, true, false);
      });
}

// ---------------------------------------------------------------------------
// Geometry resources, and the surface records of older documents that become
// scene materials

namespace {

// A creator's parameters have an id that ends in a zero byte and lies between those of the radial
// extrude and the plain mesh, both included. The test relies on these two being the lowest and the
// highest, so a creator type added outside them would have its parameters skipped. DocSurface,
// 0x6000, ends in a zero byte as well; the callers test for it first.
bool IsCreatorChunk(std::uint32_t id) {
  return (id & 0xFF) == 0 &&
         id >= static_cast<std::uint32_t>(GetCreatorChunkId(CreatorTypeRadialExtrude)) &&
         id <= static_cast<std::uint32_t>(GetCreatorChunkId(CreatorTypeGeometry));
}

// The surface record of the version-1 layout, fields 1 to 25 (82 bytes);
// what follows them is not read.
bool ReadSurface(KRecordReader& r, KMaterialParameters& m,
                 KGeometryResourceBaseCreatorParameters& common) {
  // Field 6 has no place in the parameters and is read to keep the later fields in step. Most of
  // the record belongs to the material, but the distortion type and range, fields 14 and 16, go to
  // the creator's common parameters.
  std::int32_t unused = 0;
  std::uint32_t levels = 0;
  std::uint32_t transparency = 0;
  if (!r.Read(m.FillColor, 1) || !r.Read(m.LinesColor, 2) || !r.Read(m.SurfaceLines, 3) ||
      !r.Read(m.ShakingLines, 4) || !r.Read(m.DoubleSided, 5) || !r.Read(unused, 6) ||
      !r.Read(m.Shading, 7) || !r.Read(m.ReservedFlag, 8) || !r.Read(m.ReservedValue, 9) ||
      !r.Read(m.SelfIllumination, 10) || !r.Read(m.SpecularEnabled, 11) ||
      !r.Read(m.Shininess, 12) || !r.Read(m.FillShader, 13) || !r.Read(common.DistortionType, 14) ||
      !r.Read(m.LinesMaxRange, 15) || !r.Read(common.DistortionMaxRange, 16) ||
      !r.Read(m.CartoonShaderLineColor, 17) || !r.Read(m.CartoonShaderLineThickness, 18) ||
      !r.Read(levels, 19))
    return false;
  // The number of levels is stored unsigned and held signed, so it passes through a variable of
  // the stored type; the transparency below does the same.
  m.CartoonShaderLevels = static_cast<std::int32_t>(levels);
  if (!r.Read(m.LinesThickness, 20) || !r.Read(m.SurfacePoints, 21) || !r.Read(m.PointsSize, 22) ||
      !r.Read(m.PointsColor, 23) || !r.Read(transparency, 24))
    return false;
  m.Transparency = static_cast<std::int32_t>(transparency);
  return r.Read(m.Blending, 25);
}

bool ReadRgb(KRecordReader& r, KColor& color, int number) {
  // The parts are read into a local array first, so a record that ends inside a colour leaves it
  // unchanged. Alpha is not stored and keeps its default, and the three reads share one field
  // number in the messages.
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  for (float& part : rgb)
    if (!r.Read(part, number)) return false;
  color.r = rgb[0];
  color.g = rgb[1];
  color.b = rgb[2];
  return true;
}

// The older layouts: 41 bytes (fields 3 to 12), extended to 50 (13 to 15).
bool ReadOlderSurface(KRecordReader& r, KMaterialParameters& m, bool extended) {
  // byte and word take fields 5, 9 and 10, which are read to get past them and then dropped.
  std::uint8_t byte = 0;
  std::int32_t word = 0;
  if (!ReadRgb(r, m.FillColor, 3) || !ReadRgb(r, m.LinesColor, 4) || !r.Read(byte, 5) ||
      !r.Read(m.SurfaceLines, 6) || !r.Read(m.ShakingLines, 7) || !r.Read(m.DoubleSided, 8) ||
      !r.Read(word, 9) || !r.Read(word, 10) || !r.Read(m.ReservedFlag, 11) ||
      !r.Read(m.ReservedValue, 12))
    return false;
  // The short form ends before field 13, and what it lacks stays at the material's defaults.
  return !extended || (r.Read(m.SelfIllumination, 13) && r.Read(m.SpecularEnabled, 14) &&
                       r.Read(m.Shininess, 15));
}

// Everything the two resource readers share: the resource being read, and
// the steps of the sub-chunks that do not differ between the versions.
class KResourceRead {
 public:
  KResourceRead(KScene& scene, KSceneObjects& objects, const char* reader)
      : scene_(scene), objects_(objects), reader_(reader) {}

  // Makes the empty resource, with id 0 and no creator type, that the sub-chunks then fill. The
  // array form differs only in its class, so both are held by the base pointer.
  bool Make(bool array) {
    if (array)
      resource_ = MakeUniqueOrLog<KGeometryResourceArray>(nullptr, &scene_, scene_.GetHistory(), 0u,
                                                          0, 0, std::string(), std::string());
    else
      resource_ = MakeUniqueOrLog<KGeometryResource>(nullptr, &scene_, scene_.GetHistory(), 0u, 0,
                                                     0, std::string(), std::string());
    if (resource_ == nullptr) WriteErrorLog("%s Memory error", reader_);
    return resource_ != nullptr;
  }

  KGeometryResource& Resource() { return *resource_; }

  // The walk both versions share: the resource made, each sub-chunk of the
  // body handed to take(id, body, budget), then the resource finished. The
  // builds at a creator's defaults, before its parameters are read, are not
  // the document's: only the stored mesh (take opens budget's scope for it)
  // and the build in Finish count against the load's budget.
  template <class Take>
  bool Walk(std::string_view body, bool array, bool quiet, Take&& take) {
    // A read object serves one resource: Finish gives it away at the end.
    if (!Make(array)) return false;
    // Taken before the scope below hides it. It is null when the load has no budget, which is why
    // its users test it first.
    KBuildBudget* const budget = KBuildBudget::Current();
    KBuildBudget::Scope defaults(nullptr);
    // Finish builds each parametric creator from what was read.
    KGeometryResourceBaseCreator::DeferredBuilds deferred;
    KDocumentTexts texts;
    const bool subs =
        KDocumentChunks::ForEach(body, reader_, quiet, [&](std::uint32_t id, std::string_view b) {
          // The texts are held until the walk is over, because the record and the creator's
          // parameters would overwrite them. budget is handed on since Current gives null inside
          // this scope.
          return id == DocTexts ? texts.Load(b) : take(id, b, budget);
        });
    if (subs) RestoreTexts(*resource_, texts);
    // Puts the load's budget back in force for the build in Finish. This has to come after the
    // walk and the texts, whose work is not meant to count.
    KBuildBudget::Scope build(budget);
    return subs && Finish();
  }

  // After a record: a type this program has no creator for (a document of
  // a later version) opens as the mesh the document stored for it. The
  // plain-mesh creator takes the resource: it reads the common block, which
  // every creator shares (the material, the smoothing), keeps the stored
  // mesh and computes its normals, and the resource is saved again whole,
  // as a mesh. The unknown creator's own parameters are passed over.
  bool CheckCreatorType() {
    KGeometryResource& r = *resource_;
    // Type 0 means that the resource was stored without a creator, and a creator already there
    // means the type is known. Both need nothing more.
    if (r.StoredCreatorType == 0 || r.Creator != nullptr) return true;
    WriteErrorLog("%s Unknown creator type %d: the resource keeps its stored mesh", reader_,
                  r.StoredCreatorType);
    // Must happen right after the record, since the common block and the surfaces that follow ask
    // for the creator.
    r.Creator = CreateGeometryResourceCreator(CreatorTypeGeometry, r.History, &r, 0);
    if (r.Creator == nullptr) return false;  // the factory said why
    r.StoredCreatorType = CreatorTypeGeometry;
    return true;
  }

  // Null is logged here, so callers just return false. A resource of stored type 0 may have no
  // creator, and a sub-chunk that needs one then ends the load.
  KGeometryResourceBaseCreator* Creator() {
    KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(resource_.get());
    if (creator == nullptr) WriteErrorLog("%s Creator not found", reader_);
    return creator;
  }

  // A surface record: a new material of the first free material id, its
  // fields read over the defaults, bound to the creator.
  template <class ReadFields>
  bool Surface(std::string_view body, const char* context, ReadFields&& read) {
    // Asked for before an id is looked for, since a material that cannot be bound to a creator
    // would be left over in the scene.
    KGeometryResourceBaseCreator* creator = Creator();
    if (creator == nullptr) return false;
    // The first id past the materials' range. The search goes up from the next free number and
    // stops here, so a surface cannot take an id of another kind.
    const unsigned end = KSceneObjects::IdRangeEnd(KSceneObjects::FirstMaterialId);
    unsigned id = objects_.NextId(KSceneObjects::MaterialIds);
    while (objects_.IsIdInUse(id) && id < end) ++id;
    if (id >= end) {
      WriteErrorLog("%s no material id is left for a surface", reader_);
      return false;
    }
    // The number in the name is the low 20 bits of the id, without the part that marks the range:
    // an id that ends in 0x00003 gives "Surface 3".
    auto material = MakeUniqueOrLog<KMaterial>(nullptr, scene_.GetHistory(), &scene_, id,
                                               "Surface " + std::to_string(id & 0xFFFFF));
    if (material == nullptr) {
      WriteErrorLog("%s Material memory error", reader_);
      return false;
    }
    // A copy of the creator's common parameters, so that whatever the record does not set is
    // handed back unchanged below.
    KGeometryResourceBaseCreatorParameters common = creator->GetCommonParameters();
    const bool fields = WithStream(body, [&](std::istream& in, int size) {
      KRecordReader r(in, size, context);
      return read(r, material->Parameters, common);
    });
    if (!fields) return false;
    if (!objects_.Enter(material, nullptr)) {
      WriteErrorLog("%s Material memory error", reader_);
      return false;
    }
    // Moved on after the material has entered, so a record that fails uses up no id, and the next
    // surface starts its search one higher.
    objects_.SetNextId(KSceneObjects::MaterialIds, id + 1);
    // The binding is by id, so the material has to be in the scene under this id before the
    // creator is given it.
    common.MaterialId = static_cast<std::int32_t>(id);
    creator->ExchangeCommonParameters(common);
    return true;
  }

  // Builds the mesh and enters the resource under its id. A resource
  // without an id, under an id another kind holds, or whose letters would
  // take ids outside the resources' range, is dropped (before its creator
  // could make letters under those ids).
  bool Finish() {
    KGeometryResource* r = resource_.get();
    const unsigned id = r->Id;
    // Held at zero or more before the cast, since a negative count would become a huge unsigned
    // one.
    const unsigned children = static_cast<unsigned>(std::max(0, r->GetChildResourceCount()));
    const unsigned end = KSceneObjects::IdRangeEnd(KSceneObjects::FirstResourceId);
    if (id == 0) {
      WriteErrorLog("%s object without an id dropped", reader_);
      // A dropped resource returns true: the load goes on without it, and the resource is freed
      // with this object. False is kept for failures that end the load.
      return true;
    }
    // Keeps id + children below end. With three letters the highest id let through is end - 4,
    // whose letters take end - 3 to end - 1. Written as end - children so that a very large id
    // cannot wrap round in an addition.
    if (children > 0 && (id < KSceneObjects::FirstResourceId || id >= end - children)) {
      WriteErrorLog("%s resource %#x leaves no room for its %u letters; dropped", reader_, id,
                    children);
      return true;
    }
    // A resource under the same id is not a conflict: it is replaced just below, so of two with
    // one id the later stays. Another kind of object keeps its id.
    if (objects_.Find<KGeometryResource>(id) == nullptr && objects_.IsIdInUse(id)) {
      WriteErrorLog("%s id %#x is held by an object of another kind; dropped", reader_, id);
      return true;
    }
    // A resource read earlier under this id gives way before the new one
    // builds, so that its letters make room for the new ones.
    std::unique_ptr<KGeometryResource> old = scene_.RemoveGeometryResource(id);
    // Freed now and not at the end of the function, so that the ids its letters hold are free when
    // Create runs.
    old.reset();
    KBuildBudget* budget = KBuildBudget::Current();
    // The counts before the build, to tell afterwards what it added. If a probe goes from 500 to
    // 600 vertices and the faces stay at 900, then 2 * 100 faces are added and the total is 1100.
    // A closed triangle mesh has 2V - 4 faces, so two a vertex is close.
    const std::int64_t vertices = budget != nullptr ? budget->Vertices() : 0;
    const std::int64_t faces = budget != nullptr ? budget->Faces() : 0;
    // The one build of a parametric creator, from the parameters and the texts as finally read.
    // Without a creator the resource keeps the stored mesh alone.
    if (r->Creator != nullptr) r->Creator->Create();
    // A probed build stops at its first request, which is often its
    // vertices alone: its faces are then taken as a closed mesh's, two a
    // vertex.
    if (budget != nullptr && budget->Probing() && budget->Faces() == faces)
      budget->Add(0, 2 * (budget->Vertices() - vertices));
    // A build the load's budget refused ends the load (which says why).
    if (budget != nullptr && budget->Exceeded()) return false;
    // resource_ is empty after this, and r must not be used again.
    if (!scene_.AddGeometryResource(std::move(resource_))) {
      WriteErrorLog("%s Memory error", reader_);
      return false;
    }
    return true;
  }

 private:
  KScene& scene_;
  KSceneObjects& objects_;
  // Not copied, so it must outlive this object; both callers pass a string literal.
  const char* reader_;
  // Owned here until Finish gives it to the scene, so a failed or dropped resource is freed when
  // this object goes.
  std::unique_ptr<KGeometryResource> resource_;
};

}  // namespace

bool KSceneDocumentReader::LoadGeometryResourceData(std::string_view body, bool array) {
  const char* const reader = "KScene::LoadGeometryResourceData";
  KResourceRead read(scene_, objects_, reader);
  // Reads one sub-chunk of a resource; Walk calls it in the order stored. The record has to come
  // first, as it settles the creator that the common block, the surfaces and the parameters go to.
  auto take = [&](std::uint32_t id, std::string_view b, KBuildBudget* budget) {
    KGeometryResource& r = read.Resource();
    if (id == DocResourceRecord)
      return WithStream(b, [&](std::istream& in, int size) { return r.LoadData(in, size); }) &&
             read.CheckCreatorType();
    if (id == DocStoredMesh) {
      // A probe takes the mesh's counts from its record and builds nothing.
      if (budget != nullptr && budget->Probing()) {
        std::int64_t vertices = 0;
        std::int64_t faces = 0;
        // A record whose counts cannot be taken adds nothing, and the walk goes on.
        if (KGeometryResource::CountGeometryDataBody(b, vertices, faces))
          budget->Add(vertices, faces);
        return true;
      }
      // Walk has put the budget out of force for the sub-chunks. The stored mesh does count, so
      // the budget is put back while it is read.
      KBuildBudget::Scope stored(budget);
      return r.LoadGeometryDataBody(b);
    }
    if (id == static_cast<std::uint32_t>(CommonCreatorChunkId)) {
      KGeometryResourceBaseCreator* creator = read.Creator();
      return creator != nullptr && WithStream(b, [&](std::istream& in, int size) {
               return creator->LoadCommonData(in, size);
             });
    }
    // Current documents may still hold surface records of this one layout; each becomes a scene
    // material, as in the older reader.
    if (id == DocSurface) return read.Surface(b, reader, ReadSurface);
    if (IsCreatorChunk(id)) {
      KGeometryResourceBaseCreator* creator = read.Creator();
      return creator != nullptr &&
             WithStream(b, [&](std::istream& in, int size) { return creator->LoadData(in, size); });
    }
    // Sub-chunks that nothing here knows, the parameters of an unknown creator among them, count
    // as read.
    return true;
  };
  return read.Walk(body, array, false, take);
}

bool KSceneDocumentReader::LoadGeometryResource(std::string_view body, bool array) {
  const char* const reader = "KScene::LoadGeometryResource";
  KResourceRead read(scene_, objects_, reader);
  auto take = [&](std::uint32_t id, std::string_view b, KBuildBudget* budget) {
    KGeometryResource& r = read.Resource();
    if (id == DocResourceRecord)
      return WithStream(b,
                        [&](std::istream& in, int size) { return r.LoadParameters(in, size); }) &&
             read.CheckCreatorType();
    if (id == DocStoredMesh) {
      KBuildBudget::Scope stored(budget);
      return r.LoadGeometry(b);
    }
    if (id == DocSurface || id == DocSurfaceExtended) {
      const bool extended = id == DocSurfaceExtended;
      // The short form has to be exactly 41 bytes. The creator is asked for first, so a resource
      // without one is logged as that and not as corruption. The extended form has no size test
      // here; if it is too short, its reads fail.
      if (!extended && b.size() != 41) {
        if (read.Creator() == nullptr) return false;
        WriteErrorLog("KScene::LoadGeometryResource file corruption (version 0)");
        return false;
      }
      return read.Surface(b, reader,
                          [extended](KRecordReader& rr, KMaterialParameters& m,
                                     KGeometryResourceBaseCreatorParameters&) {
                            // These layouts have no distortion fields, so the common parameters
                            // are not named and change in their material id alone.
                            return ReadOlderSurface(rr, m, extended);
                          });
    }
    if (IsCreatorChunk(id)) {
      KGeometryResourceBaseCreator* creator = read.Creator();
      return creator != nullptr &&
             WithStream(b, [&](std::istream& in, int) { return creator->LoadParameters(in); });
    }
    return true;
  };
  // quiet is true: the older layout's short sub-chunk heads fail without a message of their own.
  return read.Walk(body, array, true, take);
}
