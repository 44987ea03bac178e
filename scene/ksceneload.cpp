// Reading the scene document (versions 0 and 1) and the finish that makes
// the loaded scene consistent.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "core/klog.h"
#include "core/kmatrix.h"
#include "core/kmemory.h"
#include "core/kmemorystream.h"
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
#include "scene/kdocumentchunks.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentids.h"

namespace {

using Step = KDocumentChunks::Step;

// The largest document read: every size in it must fit the int the object
// readers take.
constexpr std::int64_t MaxDocumentSize = std::numeric_limits<std::int32_t>::max();

// Hands read the chunk's bytes as a stream with their size as an int; the document size limit
// above is what keeps that int from overflowing.
template <class Read>
bool WithStream(std::string_view body, Read&& read) {
  return KDocumentChunks::WithStream(body, std::forward<Read>(read));
}

// The sub-chunks of a container; reader names it in the messages (null for
// the older layout, whose short heads fail silently).
template <class Take>
bool ReadContainer(std::string_view body, const char* reader, Take&& take) {
  // A null reader does two things: the messages fall back to the general name, and the third
  // argument becomes true, which asks for the silent handling of the older layout.
  return KDocumentChunks::ForEach(body, reader != nullptr ? reader : "KScene::Load",
                                  reader == nullptr, std::forward<Take>(take));
}

// Fills one spline from a track sub-chunk. A negative keyVersion goes to LoadData, and 0 or above
// goes to Load as the key layout of the file. A missing spline counts as a failed read, not as a
// skipped chunk, so callers may pass the raw pointer without testing it.
bool LoadTrack(KBezierSpline* track, std::string_view body, int keyVersion) {
  if (track == nullptr) {
    WriteErrorLog("KScene::Load track sub-chunk for a track the object does not have");
    return false;
  }
  return WithStream(body, [&](std::istream& in, int size) {
    return keyVersion < 0 ? track->LoadData(in, size) : track->Load(in, size, keyVersion);
  });
}

// Version-1 tracks are read with LoadData (-1), older ones with their key
// layout.
constexpr int CurrentKeys = -1;

// The transform tracks of an instance or a group (position, rotation,
// scale), of the current layout or the older one (older), whose instances
// also take tracks of key layout 0 (olderKeys). Any other id is skipped.
template <class T>
bool TakeTransformTrack(T& object, std::uint32_t id, std::string_view body, bool older,
                        bool olderKeys) {
  // The same three track ids occur in both document versions but hold different keys: inside an
  // older container they mean key layout 1, inside a current one the LoadData form. The id alone
  // therefore can't tell how to read the body.
  const int current = older ? 1 : CurrentKeys;
  switch (id) {
    case DocPositionTrack:
      return LoadTrack(object.PositionSpline.get(), body, current);
    case DocRotationTrack:
      return LoadTrack(object.RotationSpline.get(), body, current);
    case DocScaleTrack:
      return LoadTrack(object.ScaleSpline.get(), body, current);
    case DocPositionTrackV0:
      // Without olderKeys this id is treated like an unknown one: the switch is left and the
      // result is still true, so the container goes on with its next sub-chunk.
      if (olderKeys) return LoadTrack(object.PositionSpline.get(), body, 0);
      break;
    case DocRotationTrackV0:
      if (olderKeys) return LoadTrack(object.RotationSpline.get(), body, 0);
      break;
    case DocScaleTrackV0:
      if (olderKeys) return LoadTrack(object.ScaleSpline.get(), body, 0);
      break;
    default:
      break;
  }
  return true;
}

// The range is half open: first belongs to it and IdRangeEnd(first) is already outside.
bool InRange(unsigned id, unsigned first) { return id >= first && id < KScene::IdRangeEnd(first); }

}  // namespace

// Ids are unique across all seven kinds, not just within one map, so each map has to be asked. A
// new kind of object needs its map added here, or EnterLoaded will let its ids collide with the
// others.
bool KScene::IsIdInUse(unsigned id) const {
  return geometryInstances.contains(id) || geometryGroups.contains(id) ||
         geometryResources.contains(id) || lights.contains(id) || cameras.contains(id) ||
         textures.contains(id) || materials.contains(id);
}

namespace {

// Enters a loaded object under its id. An object of the same kind under
// that id is replaced (the later chunk wins); an object without an id, or
// one whose id an object of another kind holds, is dropped with a log line
// and the load goes on.
template <class T>
bool EnterLoaded(KScene& scene, std::map<unsigned, std::unique_ptr<T>>& map,
                 std::unique_ptr<T> object, const char* reader) {
  // Copied out first, because the object is moved into the map further down while the id is still
  // needed as the key.
  const unsigned id = object->Id;
  if (id == 0) {
    WriteErrorLog("%s object without an id dropped", reader);
    return true;
  }
  // The map's own kind is tested first because IsIdInUse also reports ids of this kind. With light
  // 5 present, a second light 5 passes and replaces it, while a camera 5 is dropped.
  if (!map.contains(id) && scene.IsIdInUse(id)) {
    WriteErrorLog("%s id %#x is held by an object of another kind; dropped", reader, id);
    return true;
  }
  // Only map[id] can need memory here, and it runs before anything is moved, so a failure leaves
  // the map as it was. The replaced object is parked in old and destroyed when the lambda ends, by
  // which time the entry already holds its successor.
  const bool entered = TryAllocate([&] {
    std::unique_ptr<T>& entry = map[id];
    std::unique_ptr<T> old = std::move(entry);
    entry = std::move(object);
  });
  if (!entered) {
    WriteErrorLog("%s Memory error", reader);
    return false;
  }
  return true;
}

}  // namespace

// Reads the file into memory and passes it to LoadDocument. The stored path changes only after a
// full success, so a failed load keeps the earlier one. Nothing is cleared here: loaded objects
// join whatever the maps already hold, or replace entries of the same kind and id.
bool KScene::Load(const std::string& filePath) {
  // Read once; every reader takes a view of its chunk's bytes.
  KFileBytes bytes;
  if (!ReadRegularFile(filePath, bytes, "KScene::Load Memory error", MaxDocumentSize)) {
    WriteErrorLog("KScene::Load Can not open file '%s'", filePath.c_str());
    return false;
  }
  // The readers work on views into bytes, so the buffer has to stay alive and unchanged until
  // LoadDocument returns.
  if (!LoadDocument(std::string_view(bytes.data(), bytes.size()))) return false;
  path = filePath;
  return true;
}

// Checks the eight-byte header, then walks the top-level chunks in file order and hands each body
// to the reader for its id. The first chunk that fails ends the load with false; objects entered
// by earlier chunks stay in the maps and FinishLoad is not run. A document with a header and no
// chunks is valid.
bool KScene::LoadDocument(std::string_view bytes) {
  // The two messages tell which header word is cut off: 3 bytes lack the first word and give (1),
  // 6 bytes lack the second and give (2).
  if (bytes.size() < 8) {
    WriteErrorLog(bytes.size() < 4 ? "KScene::Load Error during laoding header (1)"
                                   : "KScene::Load Error during laoding header (2)");
    return false;
  }
  // Load already sets this limit when reading the file; testing it again keeps the sizes within an
  // int for bytes handed directly to this method.
  if (static_cast<std::int64_t>(bytes.size()) > MaxDocumentSize) {
    WriteErrorLog("KScene::Load file of %zu bytes is too large", bytes.size());
    return false;
  }
  // The header has the shape of a chunk head, two 32-bit words, so the chunk walker can decode it.
  // The result of Next is ignored on purpose: the second word is a format mark and not a length,
  // so whether a body of that size fits means nothing.
  KDocumentChunks header(bytes.substr(0, 8));
  header.Next();
  const std::uint32_t first = header.Id();
  const std::uint32_t second = header.Size();
  // Bit 24 of the second word marks version 1. The shift binds tighter than the |, so the value
  // compared is DocHeaderSecond with 0x01000000 added in. The plain DocHeaderSecond means the
  // older layout, and any other value is refused below.
  const bool current = second == (DocHeaderSecond | 1u << 24);
  if (first != DocHeaderFirst || (!current && second != DocHeaderSecond)) {
    WriteErrorLog("KScene::Load unknown file format");
    return false;
  }

  KDocumentChunks chunks(bytes.substr(8));
  for (;;) {
    // One to three stray bytes after the last chunk end the document too.
    if (chunks.Left() < 4) break;
    const Step step = chunks.Next();
    // At least four bytes were left, enough for an id, but not the eight a full head needs. With 6
    // bytes left, for example, the id is there and the size is cut short. Unlike one to three
    // stray bytes, this fails the load, with a message only in the current version.
    if (step == Step::ShortSize) {
      if (current) WriteErrorLog("KScene::Load Error during laoding header (3)");
      return false;
    }
    // Id and Size are still readable after an overrun, which is why the message can name the
    // chunk. It is logged for both versions.
    if (step == Step::Overrun) {
      WriteErrorLog("KScene::Load chunk %#x of %u bytes runs past the end of the file", chunks.Id(),
                    chunks.Size());
      return false;
    }
    const std::uint32_t id = chunks.Id();
    const std::string_view body = chunks.Body();
    bool read = true;
    // Both versions share most chunk ids but not the body layouts, so each has its own switch and
    // its own set of readers. A new chunk id has to be added to the switch of each version that
    // may contain it.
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
          // Single resources and resource arrays go through one reader; the flag tells it which of
          // the two chunks it was given.
          read = LoadGeometryResourceData(body, false);
          break;
        case DocResourceArray:
          read = LoadGeometryResourceData(body, true);
          break;
        default:
          // An unknown chunk is not an error: read stays true and the walk goes on after its body.
          // The older version skips such chunks without a message, and material chunks are among
          // them there.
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
          // The chunk id itself carries the layout version of the body, so both ids can share one
          // reader.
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
    if (!read) return false;
  }
  // Runs once, after the last chunk, because the id counters and the selection depend on the
  // complete maps.
  FinishLoad();
  return true;
}

// ---------------------------------------------------------------------------
// Settings and views

namespace {

// Values no editor writes, brought back to the defaults with a log line,
// so that no later step (the player, the timeline, the projection) works
// with them.
void CheckParameters(KSceneParameters& p, const char* reader) {
  // A default-constructed record supplies the fallbacks, so a changed default in KSceneParameters
  // takes effect here as well.
  const KSceneParameters defaults;
  // The condition is worked out by the caller before the call, and only a bad value is logged and
  // overwritten. A width of -5, for instance, becomes defaults.Width, while the other fields keep
  // what was read.
  auto check = [&](auto& field, auto fallback, bool bad, const char* name) {
    if (!bad) return;
    WriteErrorLog("%s %s out of range; the default is used", reader, name);
    field = fallback;
  };
  check(p.Width, defaults.Width, p.Width <= 0, "width");
  check(p.Height, defaults.Height, p.Height <= 0, "height");
  check(p.FramesPerSecond, defaults.FramesPerSecond, p.FramesPerSecond <= 0, "frame rate");
  check(p.TotalFrames, defaults.TotalFrames, p.TotalFrames <= 0, "frame count");
  // Written as !(NearZ > 0) and not as NearZ <= 0 because every comparison with NaN is false: this
  // form rejects NaN along with zero and negative values. The second test catches positive
  // infinity.
  check(p.NearZ, defaults.NearZ, !(p.NearZ > 0.0f) || !std::isfinite(p.NearZ), "near plane");
  check(p.Antialiasing, defaults.Antialiasing, p.Antialiasing < 0 || p.Antialiasing > 3,
        "antialiasing");
}

// Runs read with a record reader over the body. The number given with each field is its position
// in the record, so the order of the calls has to match the order in the file.
template <class Read>
bool ReadFields(std::string_view body, const char* context, Read&& read) {
  return WithStream(body, [&](std::istream& in, int size) {
    KRecordReader reader(in, size, context);
    return read(reader);
  });
}

// Reads an unsigned 32-bit value into an int field. Values above 2147483647 turn negative:
// 0xFFFFFFFF becomes -1, which is a usable offset but is replaced by CheckParameters when it is a
// width. A failed read leaves the field alone.
bool ReadUnsigned(KRecordReader& reader, int& field, int number) {
  std::uint32_t value = 0;
  if (!reader.Read(value, number)) return false;
  field = static_cast<int>(value);
  return true;
}

// The opposite case: the file holds a signed value and the field is unsigned, so a stored -1
// becomes 4294967295. A failed read leaves the field alone.
bool ReadId(KRecordReader& reader, unsigned& field, int number) {
  std::int32_t value = 0;
  if (!reader.Read(value, number)) return false;
  field = static_cast<unsigned>(value);
  return true;
}

}  // namespace

// Reads the scene settings of a current document straight into parameters, field by field. A body
// that ends early therefore leaves the fields before the gap changed and the rest as they were.
bool KScene::LoadData(std::string_view body) {
  KSceneParameters& p = parameters;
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
    // A body that stops after the resizing flag is complete too; EnableMouseEvents then keeps the
    // value it had before the load.
    if (r.Remaining() >= 1 && !r.Read(p.EnableMouseEvents, 18)) return false;
    return true;
  });
  // Runs even when the read failed, because the fields read up to then are already in parameters
  // and may be out of range.
  CheckParameters(p, "KScene::LoadData");
  return read;
}

// Reads the settings of an older document, whose two layouts have a fixed size. A body of any
// other length is refused before a field is touched.
bool KScene::LoadSceneParameters(std::string_view body, int layoutVersion) {
  // Five values take 20 bytes, the background colour 4, the unused byte 1, the camera id 4, three
  // flags 3 and two more values 8, which makes 40. The other layout adds the 4-byte ambient
  // colour, which makes 44.
  const std::size_t expected = layoutVersion == 0 ? 40 : 44;
  if (body.size() != expected) {
    WriteErrorLog("KScene::LoadSceneParameters Error during loading file (0) (version %d)",
                  layoutVersion == 0 ? 0 : 1);
    return false;
  }
  KSceneParameters& p = parameters;
  const bool read = ReadFields(body, "KScene::LoadSceneParameters", [&](KRecordReader& r) {
    // Each number goes through this local and is stored only after its read succeeded, so a
    // failing read does not overwrite the field.
    std::int32_t value = 0;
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
    // The byte read as field 7 and the values of fields 12 and 13 are not kept. They are read only
    // to move the reader on to the fields behind them, so these reads have to stay.
    if (!r.Read(p.BackgroundColor, 6) || !r.Read(unused, 7) || !ReadId(r, p.ActiveCameraId, 8) ||
        !r.Read(p.PlayAfterLoad, 9) || !r.Read(p.LoopPlay, 10) || !r.Read(p.PlayOnMouseOver, 11) ||
        !r.Read(value, 12) || !r.Read(value, 13))
      return false;
    // Layout 0 ends here, and AmbientColor keeps the value it already had.
    return layoutVersion == 0 || r.Read(p.AmbientColor, 14);
  });
  CheckParameters(p, "KScene::LoadSceneParameters");
  return read;
}

namespace {

// A view record, stored only when all five fields were read; an index the
// main window never stores is dropped, a mode it does not know becomes the
// perspective view.
bool ReadView(KScene& scene, std::string_view body, const char* context) {
  int index = 0;
  // The fields are collected in a local view, so a body that breaks off half way changes nothing
  // in the scene.
  KScene::ViewportParameters view;
  const bool read = ReadFields(body, context, [&](KRecordReader& r) {
    return r.Read(index, 1) && r.Read(view.Rotation, 2) && r.Read(view.Pan, 3) &&
           r.Read(view.Zoom, 4) && r.Read(view.ViewMode, 5);
  });
  if (!read) return false;
  // Dropping the view still returns true, so one bad index does not end the whole load. Valid
  // indices are 0 to 3.
  if (index < 0 || index > 3) {
    WriteErrorLog("%s view index %d out of range; the view is dropped", context, index);
    return true;
  }
  if (view.ViewMode > 7) {
    WriteErrorLog("%s view mode %u out of range; the default is used", context, view.ViewMode);
    view.ViewMode = 0;
  }
  // Indexing the map can create an entry and so run out of memory. A second record for the same
  // index overwrites the first.
  if (!TryAllocate([&] { scene.viewports[static_cast<unsigned>(index)] = view; })) {
    WriteErrorLog("%s Memory error", context);
    return false;
  }
  return true;
}

// Unlike ReadView, this reads directly into the scene. The range check therefore comes before the
// return and also runs after a failed read, so activeView is within 0 to 3 in either case.
bool ReadActiveView(KScene& scene, std::string_view body, const char* context) {
  const bool read = ReadFields(body, context, [&](KRecordReader& r) {
    return r.Read(scene.activeView, 1) && r.Read(scene.fourViews, 2);
  });
  if (scene.activeView < 0 || scene.activeView > 3) {
    WriteErrorLog("%s active view %d out of range; the default is used", context, scene.activeView);
    scene.activeView = 0;
  }
  return read;
}

}  // namespace

bool KScene::LoadViewportDataBody(std::string_view body) {
  return ReadView(*this, body, "LoadViewportDataBody");
}

bool KScene::LoadViewportParameters(std::string_view body) {
  // The older record has a fixed length, so a wrong size is refused up front; the current reader
  // above has no such test and relies on the field reads alone.
  if (body.size() != 36) {
    WriteErrorLog("KScene::LoadViewportParameters Error during loading file (0)");
    return false;
  }
  return ReadView(*this, body, "KScene::LoadViewportParameters");
}

bool KScene::LoadActiveViewportData(std::string_view body) {
  return ReadActiveView(*this, body, "LoadActiveViewportData");
}

bool KScene::LoadActiveViewportParameters(std::string_view body) {
  if (body.size() != 8) {
    WriteErrorLog("KScene::LoadActiveViewportParameters Error during loading file (0)");
    return false;
  }
  return ReadActiveView(*this, body, "KScene::LoadActiveViewportParameters");
}

// ---------------------------------------------------------------------------
// Lights, cameras, materials, textures

bool KScene::LoadLightsData(std::string_view body) {
  // Each chunk describes one light. It starts with an empty name and id 0 and stays owned by this
  // function until EnterLoaded takes it, so every early return frees it. If no sub-chunk gives it
  // an id, EnterLoaded drops it and the load goes on.
  auto light = MakeUniqueOrLog<KLight>("KScene::LoadLightsData Memory error", this, history,
                                       std::string(), 0u, 0);
  if (light == nullptr) return false;
  const bool read =
      ReadContainer(body, "KScene::LoadLightsData", [&](std::uint32_t id, std::string_view b) {
        switch (id) {
          case DocLightBody:
            return WithStream(b, [&](std::istream& in, int size) { return light->Load(in, size); });
          case DocPositionTrack:
            return LoadTrack(light->PositionSpline.get(), b, CurrentKeys);
          case DocRotationTrack:
            return LoadTrack(light->RotationSpline.get(), b, CurrentKeys);
          default:
            return true;
        }
      });
  if (!read) return false;
  // Done after the whole container is read, because the body and the tracks may come in any order
  // and the light should take its state for the current frame from the finished splines.
  light->SetFrame(currentFrame);
  return EnterLoaded(*this, lights, std::move(light), "KScene::LoadLightsData");
}

// The older counterpart of LoadLightsData. The body goes through LoadParameters, and the track ids
// tell the key layout: the V0 ids hold layout 0, the plain ids layout 1. The plain ids must not be
// read as CurrentKeys here.
bool KScene::LoadLight(std::string_view body) {
  auto light = MakeUniqueOrLog<KLight>("KScene::LoadLight Memory error", this, history,
                                       std::string(), 0u, 0);
  if (light == nullptr) return false;
  const bool read = ReadContainer(body, nullptr, [&](std::uint32_t id, std::string_view b) {
    switch (id) {
      case DocLightBody:
        return WithStream(
            b, [&](std::istream& in, int size) { return light->LoadParameters(in, size); });
      case DocPositionTrackV0:
        return LoadTrack(light->PositionSpline.get(), b, 0);
      case DocRotationTrackV0:
        return LoadTrack(light->RotationSpline.get(), b, 0);
      case DocPositionTrack:
        return LoadTrack(light->PositionSpline.get(), b, 1);
      case DocRotationTrack:
        return LoadTrack(light->RotationSpline.get(), b, 1);
      default:
        return true;
    }
  });
  if (!read) return false;
  light->SetFrame(currentFrame);
  return EnterLoaded(*this, lights, std::move(light), "KScene::LoadLight");
}

// Works like LoadLightsData, with a third track for the camera's target.
bool KScene::LoadCamerasData(std::string_view body) {
  auto camera = MakeUniqueOrLog<KCamera>("KScene::LoadCamera Memory error", this, history,
                                         std::string(), 0u, 0);
  if (camera == nullptr) return false;
  const bool read =
      ReadContainer(body, "KScene::LoadCamerasData", [&](std::uint32_t id, std::string_view b) {
        switch (id) {
          case DocCameraBody:
            return WithStream(b,
                              [&](std::istream& in, int size) { return camera->Load(in, size); });
          case DocPositionTrack:
            return LoadTrack(camera->PositionSpline.get(), b, CurrentKeys);
          case DocRotationTrack:
            return LoadTrack(camera->RotationSpline.get(), b, CurrentKeys);
          case DocTargetTrack:
            return LoadTrack(camera->TargetSpline.get(), b, CurrentKeys);
          default:
            return true;
        }
      });
  if (!read) return false;
  camera->SetFrame(currentFrame);
  return EnterLoaded(*this, cameras, std::move(camera), "KScene::LoadCamerasData");
}

bool KScene::LoadCamera(std::string_view body) {
  auto camera = MakeUniqueOrLog<KCamera>("KScene::LoadCamera Memory error", this, history,
                                         std::string(), 0u, 0);
  if (camera == nullptr) return false;
  const bool read = ReadContainer(body, nullptr, [&](std::uint32_t id, std::string_view b) {
    switch (id) {
      case DocCameraBody:
      case DocCameraBodyV2:
        // Both body ids end up here, and the version derived from the id tells LoadParameters
        // which layout to expect.
        return WithStream(b, [&](std::istream& in, int size) {
          return camera->LoadParameters(in, size, DocLayoutVersion(id));
        });
      case DocPositionTrackV0:
        return LoadTrack(camera->PositionSpline.get(), b, 0);
      case DocRotationTrackV0:
        return LoadTrack(camera->RotationSpline.get(), b, 0);
      case DocTargetTrackV0:
        return LoadTrack(camera->TargetSpline.get(), b, 0);
      case DocPositionTrack:
        return LoadTrack(camera->PositionSpline.get(), b, 1);
      case DocRotationTrack:
        return LoadTrack(camera->RotationSpline.get(), b, 1);
      case DocTargetTrack:
        return LoadTrack(camera->TargetSpline.get(), b, 1);
      default:
        return true;
    }
  });
  if (!read) return false;
  camera->SetFrame(currentFrame);
  return EnterLoaded(*this, cameras, std::move(camera), "KScene::LoadCamera");
}

// Materials have no tracks, so there is no SetFrame step. KMaterial also takes history before the
// scene, the reverse of the other objects made here.
bool KScene::LoadMaterialsData(std::string_view body) {
  auto material = MakeUniqueOrLog<KMaterial>("KScene::LoadMaterialsData Memory error", history,
                                             this, 0u, std::string());
  if (material == nullptr) return false;
  const bool read =
      ReadContainer(body, "KScene::LoadMaterialsData", [&](std::uint32_t id, std::string_view b) {
        if (id != DocMaterialBody) return true;
        return WithStream(b, [&](std::istream& in, int size) { return material->Load(in, size); });
      });
  // The && keeps a material whose container failed out of the map; it is freed on return.
  return read && EnterLoaded(*this, materials, std::move(material), "KScene::LoadMaterialsData");
}

bool KScene::LoadTexturesData(std::string_view body) {
  auto texture = MakeUniqueOrLog<KTexture>("KScene::LoadTexture Memory error", this, history,
                                           std::string(), 0u);
  if (texture == nullptr) return false;
  const bool read =
      ReadContainer(body, "KScene::LoadTexturesData", [&](std::uint32_t id, std::string_view b) {
        if (id != DocTextureBody) return true;
        return WithStream(b, [&](std::istream& in, int size) { return texture->Load(in, size); });
      });
  return read && EnterLoaded(*this, textures, std::move(texture), "KScene::LoadTexturesData");
}

bool KScene::LoadTexture(std::string_view body) {
  auto texture = MakeUniqueOrLog<KTexture>("KScene::LoadTexture Memory error", this, history,
                                           std::string(), 0u);
  if (texture == nullptr) return false;
  const bool read = ReadContainer(body, nullptr, [&](std::uint32_t id, std::string_view b) {
    if (id != DocTextureBody) return true;
    return WithStream(
        b, [&](std::istream& in, int size) { return texture->LoadParameters(in, size); });
  });
  return read && EnterLoaded(*this, textures, std::move(texture), "KScene::LoadTexture");
}

// ---------------------------------------------------------------------------
// Instances and groups

bool KScene::LoadGeometryInstanceData(std::string_view body) {
  auto instance = MakeUniqueOrLog<KGeometryInstance>(
      "KScene::LoadGeometryInstanceData Memory error", this, history, std::string(), 0u, 0u);
  if (instance == nullptr) return false;
  const bool read = ReadContainer(
      body, "KScene::LoadGeometryInstanceData", [&](std::uint32_t id, std::string_view b) {
        if (id == DocInstanceBody)
          return WithStream(b,
                            [&](std::istream& in, int size) { return instance->Load(in, size); });
        // Everything but the body is offered to the shared track reader, which skips ids it does
        // not know. Current instances pass false for both flags, so the V0 track ids are skipped
        // too.
        return TakeTransformTrack(*instance, id, b, false, false);
      });
  if (!read) return false;
  instance->SetFrame(currentFrame);
  return EnterLoaded(*this, geometryInstances, std::move(instance),
                     "KScene::LoadGeometryInstanceData");
}

bool KScene::LoadGeometryInstance(std::string_view body) {
  auto instance = MakeUniqueOrLog<KGeometryInstance>("KScene::LoadGeometryInstance Memory error",
                                                     this, history, std::string(), 0u, 0u);
  if (instance == nullptr) return false;
  const bool read = ReadContainer(body, nullptr, [&](std::uint32_t id, std::string_view b) {
    if (id == DocInstanceBody || id == DocInstanceBodyV2)
      return WithStream(b, [&](std::istream& in, int size) {
        return instance->LoadParameters(in, size, DocLayoutVersion(id));
      });
    // Older instances accept both sets of track ids: the V0 ids with key layout 0 and the plain
    // ids with layout 1.
    return TakeTransformTrack(*instance, id, b, true, true);
  });
  if (!read) return false;
  instance->SetFrame(currentFrame);
  return EnterLoaded(*this, geometryInstances, std::move(instance), "KScene::LoadGeometryInstance");
}

bool KScene::LoadGeometryGroupData(std::string_view body) {
  auto group = MakeUniqueOrLog<KGeometryGroup>("KScene::LoadGeometryGroupData Memory error", this,
                                               history, std::string(), 0u, KMatrix());
  if (group == nullptr) return false;
  const bool read = ReadContainer(
      body, "KScene::LoadGeometryGroupData", [&](std::uint32_t id, std::string_view b) {
        if (id == DocGroupBody)
          return WithStream(b, [&](std::istream& in, int size) { return group->Load(in, size); });
        return TakeTransformTrack(*group, id, b, false, false);
      });
  if (!read) return false;
  group->SetFrame(currentFrame);
  return EnterLoaded(*this, geometryGroups, std::move(group), "KScene::LoadGeometryGroupData");
}

bool KScene::LoadGeometryGroup(std::string_view body) {
  auto group = MakeUniqueOrLog<KGeometryGroup>("KScene::LoadGeometryGroup Memory error", this,
                                               history, std::string(), 0u, KMatrix());
  if (group == nullptr) return false;
  const bool read = ReadContainer(body, nullptr, [&](std::uint32_t id, std::string_view b) {
    if (id == DocGroupBody)
      return WithStream(b, [&](std::istream& in, int size) {
        return group->LoadParameters(in, size, DocLayoutVersion(id));
      });
    // The last flag is the difference from older instances: groups do not take V0 tracks, and such
    // sub-chunks are skipped.
    return TakeTransformTrack(*group, id, b, true, false);
  });
  if (!read) return false;
  group->SetFrame(currentFrame);
  return EnterLoaded(*this, geometryGroups, std::move(group), "KScene::LoadGeometryGroup");
}

// ---------------------------------------------------------------------------
// The finish

namespace {

// Raises a kind's counter past an id of its own range, never to or past
// the range's end (a counter there would hand out ids of the next kind);
// ids outside the range leave it alone.
void RaiseWithin(unsigned& counter, unsigned first, unsigned id, unsigned reserved) {
  if (!InRange(id, first)) return;
  const std::uint64_t last = KScene::IdRangeEnd(first) - 1;
  // Computed in 64 bits so that an id near the top of the 32-bit range can't wrap to a small
  // number. Taking a range of 0x100 up to 0x200 as an example, id 0x150 with 3 reserved ids wants
  // 0x154, while id 0x1FF wants 0x200 and is held at 0x1FF.
  std::uint64_t wanted = std::uint64_t{id} + reserved + 1;
  if (wanted > last) {
    WriteErrorLog("KScene::Load id %#x is at the end of its range", id);
    wanted = last;
  }
  // The counter only ever moves up, so the order in which ids are visited does not matter and a
  // counter that is already higher is kept.
  if (wanted > counter) counter = static_cast<unsigned>(wanted);
}

template <class Map>
void RaiseFor(const Map& map, unsigned& counter, unsigned first) {
  for (const auto& [id, object] : map) RaiseWithin(counter, first, id, 0);
}

// The map is ordered by id, so its first key is the lowest. 0 can stand for an empty map because
// EnterLoaded never enters an object with id 0.
template <class Map>
unsigned LowestId(const Map& map) {
  return map.empty() ? 0 : map.begin()->first;
}

}  // namespace

// Brings the state that depends on several objects in line with the loaded maps. The order matters
// in the second half: the selection has to be settled before the current material is taken from
// it.
void KScene::FinishLoad() {
  RaiseFor(lights, nextLightId, FirstLightId);
  RaiseFor(materials, nextMaterialId, FirstMaterialId);
  RaiseFor(cameras, nextCameraId, FirstCameraId);
  RaiseFor(geometryInstances, nextInstanceId, FirstInstanceId);
  RaiseFor(textures, nextTextureId, FirstTextureId);
  RaiseFor(geometryGroups, nextGroupId, FirstGroupId);
  for (const auto& [id, resource] : geometryResources) {
    // A resource also reserves one id per child directly after its own: id 10 with 3 children
    // moves the counter to at least 14, so new resources can't get the ids of the children. A
    // negative count is taken as 0, since the cast would turn it into a huge number.
    const int children = resource->GetChildResourceCount();
    RaiseWithin(nextResourceId, FirstResourceId, id,
                static_cast<unsigned>(children > 0 ? children : 0));
  }

  // Left until all chunks are read, because a group's chunk may come before the chunks of the
  // objects it refers to.
  LinkGroupMembers();

  // The old selection may name ids that were replaced or belong to the scene before the load, so
  // it is cleared completely before a new one is chosen.
  singleSelection = false;
  selectedId = 0;
  multiSelection = false;
  selectedIds.clear();
  // The first kind that has any object wins, in the order groups, instances, lights, cameras. With
  // no groups and instances 5 and 9, instance 5 is selected even if a light has a lower id. With
  // none of these kinds present, nothing is selected.
  unsigned selected = LowestId(geometryGroups);
  if (selected == 0) selected = LowestId(geometryInstances);
  if (selected == 0) selected = LowestId(lights);
  if (selected == 0) selected = LowestId(cameras);
  if (selected != 0) {
    singleSelection = true;
    selectedId = selected;
  }

  // The selected object's creator decides the current material; without one the lowest material id
  // is used. If there are no materials either, CurrentMaterialId stays as it was.
  if (KGeometryResourceBaseCreator* creator = GetSelectedGeometryResourceCreator())
    parameters.CurrentMaterialId = static_cast<unsigned>(creator->GetMaterialId());
  else if (!materials.empty())
    parameters.CurrentMaterialId = LowestId(materials);
  // Cleared last, so that a change mark set by any earlier step of the load does not survive it.
  modified = false;
}
