// Reading the geometry resources of the scene document, and the surface
// records of older documents that become scene materials.
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmemorystream.h"
#include "core/krecordreader.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "objects/kmaterial.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kdocumentchunks.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentids.h"

namespace {

// A creator chunk id has a zero low byte and lies between the ids of creator type 1 and
// CreatorTypeGeometry, both included. An id inside that span with a nonzero low byte is refused
// here, so the loaders pass over it unless another of their tests takes it.
bool IsCreatorChunk(std::uint32_t id) {
  return (id & 0xFF) == 0 && id >= static_cast<std::uint32_t>(GetCreatorChunkId(1)) &&
         id <= static_cast<std::uint32_t>(GetCreatorChunkId(CreatorTypeGeometry));
}

template <class Read>
bool WithStream(std::string_view body, Read&& read) {
  return KDocumentChunks::WithStream(body, std::forward<Read>(read));
}

// The surface record of the version-1 layout, fields 1 to 25 (82 bytes);
// what follows them is not read.
bool ReadSurface(KRecordReader& r, KMaterialParameters& m,
                 KGeometryResourceBaseCreatorParameters& common) {
  // Field 6 has no place in the material, yet it must be read so that field 7 starts at the right
  // position.
  std::int32_t unused = 0;
  std::uint32_t levels = 0;
  std::uint32_t transparency = 0;
  // The chain stops at the first field that can't be read. Fields before it are already stored by
  // then, which does no harm because Surface throws away both the material and its copy of the
  // common parameters on failure.
  if (!r.Read(m.FillColor, 1) || !r.Read(m.LinesColor, 2) || !r.Read(m.SurfaceLines, 3) ||
      !r.Read(m.ShakingLines, 4) || !r.Read(m.DoubleSided, 5) || !r.Read(unused, 6) ||
      !r.Read(m.Shading, 7) || !r.Read(m.ReservedFlag, 8) || !r.Read(m.ReservedValue, 9) ||
      !r.Read(m.SelfIllumination, 10) || !r.Read(m.SpecularEnabled, 11) ||
      !r.Read(m.Shininess, 12) || !r.Read(m.FillShader, 13) || !r.Read(common.DistortionType, 14) ||
      !r.Read(m.LinesMaxRange, 15) || !r.Read(common.DistortionMaxRange, 16) ||
      !r.Read(m.CartoonShaderLineColor, 17) || !r.Read(m.CartoonShaderLineThickness, 18) ||
      !r.Read(levels, 19))
    return false;
  // The record holds this as unsigned, so a stored 0xFFFFFFFF becomes -1 here. Transparency below
  // is converted in the same way.
  m.CartoonShaderLevels = static_cast<std::int32_t>(levels);
  if (!r.Read(m.LinesThickness, 20) || !r.Read(m.SurfacePoints, 21) || !r.Read(m.PointsSize, 22) ||
      !r.Read(m.PointsColor, 23) || !r.Read(transparency, 24))
    return false;
  m.Transparency = static_cast<std::int32_t>(transparency);
  return r.Read(m.Blending, 25);
}

// Reads three floats under one field number, so the number doesn't select a position in the
// record. The colour is assigned only once all three have been read; a short record leaves it as
// it was.
bool ReadRgb(KRecordReader& r, KColor& color, int number) {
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
  // These two take the values of fields 5, 9 and 10, which are read only to move past them.
  std::uint8_t byte = 0;
  std::int32_t word = 0;
  if (!ReadRgb(r, m.FillColor, 3) || !ReadRgb(r, m.LinesColor, 4) || !r.Read(byte, 5) ||
      !r.Read(m.SurfaceLines, 6) || !r.Read(m.ShakingLines, 7) || !r.Read(m.DoubleSided, 8) ||
      !r.Read(word, 9) || !r.Read(word, 10) || !r.Read(m.ReservedFlag, 11) ||
      !r.Read(m.ReservedValue, 12))
    return false;
  // The 41-byte layout ends at field 12, so the last three settings keep the defaults of the new
  // material. The two colours, six floats, take 24 of those 41 bytes.
  return !extended || (r.Read(m.SelfIllumination, 13) && r.Read(m.SpecularEnabled, 14) &&
                       r.Read(m.Shininess, 15));
}

}  // namespace

namespace {

// Everything the two resource readers share: the resource being read, and
// the steps of the sub-chunks that do not differ between the versions.
class KResourceRead {
 public:
  // The reader name is kept as a pointer, not copied, so it must outlive this object; both loaders
  // pass a string literal.
  KResourceRead(KScene& scene, const char* reader) : scene_(scene), reader_(reader) {}

  // Must succeed before any other method is called, since they use resource_ without testing it.
  // Both kinds are held and filled through the base type.
  bool Make(bool array) {
    if (array)
      resource_ = MakeUniqueOrLog<KGeometryResourceArray>(nullptr, &scene_, scene_.history, 0u, 0,
                                                          0, std::string(), std::string());
    else
      resource_ = MakeUniqueOrLog<KGeometryResource>(nullptr, &scene_, scene_.history, 0u, 0, 0,
                                                     std::string(), std::string());
    if (resource_ == nullptr) WriteErrorLog("%s Memory error", reader_);
    return resource_ != nullptr;
  }

  // The reference is good only until Finish, which may hand the resource to the scene.
  KGeometryResource& Resource() { return *resource_; }

  // After a record: a type this program has no creator for refuses the
  // document, which could not be saved whole again.
  bool CheckCreatorType() {
    // A stored type of 0 means that no creator is expected, so such a resource passes.
    if (resource_->StoredCreatorType != 0 && resource_->Creator == nullptr) {
      WriteErrorLog("%s Unknown creator type %d", reader_, resource_->StoredCreatorType);
      return false;
    }
    return true;
  }

  // Chunks that fill the creator come through here. One that arrives while the resource has no
  // creator, for instance ahead of the resource record, makes the load fail.
  KGeometryResourceBaseCreator* Creator() {
    KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(resource_.get());
    if (creator == nullptr) WriteErrorLog("%s Creator not found", reader_);
    return creator;
  }

  // A surface record: a new material of the first free material id, its
  // fields read over the defaults, bound to the creator.
  template <class ReadFields>
  bool Surface(std::string_view body, const char* context, ReadFields&& read) {
    KGeometryResourceBaseCreator* creator = Creator();
    if (creator == nullptr) return false;
    // The search starts at the scene's cursor, not at the start of the range. If the cursor is N
    // and both N and N+1 are taken, the material gets N+2 and the cursor moves to N+3.
    unsigned id = scene_.nextMaterialId;
    while (scene_.IsIdInUse(id) && id < KScene::IdRangeEnd(KScene::FirstMaterialId)) ++id;
    // The range end is itself not a valid id, so reaching it means that nothing was free from the
    // cursor on.
    if (id >= KScene::IdRangeEnd(KScene::FirstMaterialId)) {
      WriteErrorLog("%s no material id is left for a surface", reader_);
      return false;
    }
    // The name shows only the low 20 bits of the id: one ending in hex 0001A gives "Surface 26".
    // The material stays outside the scene until its fields are read, so a bad record adds
    // nothing.
    auto material = MakeUniqueOrLog<KMaterial>(nullptr, scene_.history, &scene_, id,
                                               "Surface " + std::to_string(id & 0xFFFFF));
    if (material == nullptr) {
      WriteErrorLog("%s Material memory error", reader_);
      return false;
    }
    // A copy that the field reader may change; the creator sees the changes only at the exchange
    // below.
    KGeometryResourceBaseCreatorParameters common = creator->GetCommonParameters();
    const bool fields = WithStream(body, [&](std::istream& in, int size) {
      KRecordReader r(in, size, context);
      return read(r, material->Parameters, common);
    });
    if (!fields) return false;
    if (!TryAllocate([&] { scene_.materials[id] = std::move(material); })) {
      WriteErrorLog("%s Material memory error", reader_);
      return false;
    }
    // The cursor moves only after the material is stored, so a failed surface uses up no id.
    scene_.nextMaterialId = id + 1;
    common.MaterialId = static_cast<std::int32_t>(id);
    creator->ExchangeCommonParameters(common);
    return true;
  }

  // Builds the mesh and enters the resource under its id. A resource
  // without an id, under an id another kind holds, or whose letters would
  // take ids outside the resources' range, is dropped (before its creator
  // could make letters under those ids).
  bool Finish() {
    // Returning true after a drop lets the rest of the document load; false is kept for a failure
    // to add the resource. A dropped resource is still owned by this object and is destroyed with
    // it.
    KGeometryResource* r = resource_.get();
    const unsigned id = r->Id;
    // A negative count is raised to 0 first, since -1 converted to unsigned would be a huge
    // number.
    const unsigned children = static_cast<unsigned>(std::max(0, r->GetChildResourceCount()));
    const unsigned end = KScene::IdRangeEnd(KScene::FirstResourceId);
    if (id == 0) {
      WriteErrorLog("%s object without an id dropped", reader_);
      return true;
    }
    // Requires id + children to stay below the end, written as a subtraction so that the sum can't
    // overflow. With an end of 1000 and 3 letters, 996 passes and 997 is dropped. A resource
    // without letters skips this range test.
    if (children > 0 && (id < KScene::FirstResourceId || id >= end - children)) {
      WriteErrorLog("%s resource %#x leaves no room for its %u letters; dropped", reader_, id,
                    children);
      return true;
    }
    // An id held by another geometry resource is no conflict, because that resource is replaced
    // below.
    if (!scene_.geometryResources.contains(id) && scene_.IsIdInUse(id)) {
      WriteErrorLog("%s id %#x is held by an object of another kind; dropped", reader_, id);
      return true;
    }
    // A resource read earlier under this id gives way before the new one
    // builds, so that its letters make room for the new ones.
    std::unique_ptr<KGeometryResource> old = scene_.RemoveGeometryResource(id);
    // Without this explicit reset the old resource would live until the function returns, past the
    // Create call below.
    old.reset();
    if (r->Creator != nullptr) r->Creator->Create();
    // Ownership leaves resource_ here, so Finish has to be the last call and can't be repeated.
    if (!scene_.AddGeometryResource(std::move(resource_))) {
      WriteErrorLog("%s Memory error", reader_);
      return false;
    }
    return true;
  }

 private:
  KScene& scene_;
  const char* reader_;
  std::unique_ptr<KGeometryResource> resource_;
};

}  // namespace

// Each chunk handler returns false to fail the load. The resource enters the scene only in Finish,
// after every chunk has succeeded; otherwise it is destroyed along with the local reader object.
bool KScene::LoadGeometryResourceData(std::string_view body, bool array) {
  const char* const reader = "KScene::LoadGeometryResourceData";
  KResourceRead read(*this, reader);
  if (!read.Make(array)) return false;
  KGeometryResource& r = read.Resource();
  const bool subs =
      KDocumentChunks::ForEach(body, reader, false, [&](std::uint32_t id, std::string_view b) {
        if (id == DocResourceRecord)
          return WithStream(b, [&](std::istream& in, int size) { return r.LoadData(in, size); }) &&
                 read.CheckCreatorType();
        if (id == DocStoredMesh) return r.LoadGeometryDataBody(b);
        if (id == static_cast<std::uint32_t>(CommonCreatorChunkId)) {
          KGeometryResourceBaseCreator* creator = read.Creator();
          return creator != nullptr && WithStream(b, [&](std::istream& in, int size) {
                   return creator->LoadCommonData(in, size);
                 });
        }
        if (id == DocSurface) return read.Surface(b, reader, ReadSurface);
        if (IsCreatorChunk(id)) {
          KGeometryResourceBaseCreator* creator = read.Creator();
          return creator != nullptr && WithStream(b, [&](std::istream& in, int size) {
                   return creator->LoadData(in, size);
                 });
        }
        // An id that matches none of the tests is skipped without failing the load.
        return true;
      });
  return subs && read.Finish();
}

// Follows the same course as LoadGeometryResourceData, but with the older readers for the record,
// mesh and creator, and with no branch for a common creator chunk.
bool KScene::LoadGeometryResource(std::string_view body, bool array) {
  const char* const reader = "KScene::LoadGeometryResource";
  KResourceRead read(*this, reader);
  if (!read.Make(array)) return false;
  KGeometryResource& r = read.Resource();
  const bool subs =
      KDocumentChunks::ForEach(body, reader, true, [&](std::uint32_t id, std::string_view b) {
        if (id == DocResourceRecord)
          return WithStream(
                     b, [&](std::istream& in, int size) { return r.LoadParameters(in, size); }) &&
                 read.CheckCreatorType();
        if (id == DocStoredMesh) return r.LoadGeometry(b);
        // DocSurface stands for the 41-byte layout here, while LoadGeometryResourceData reads the
        // same id with ReadSurface.
        if (id == DocSurface || id == DocSurfaceExtended) {
          const bool extended = id == DocSurfaceExtended;
          if (!extended && b.size() != 41) {
            // The creator is looked up first so that its absence is logged as such, not as
            // corruption.
            if (read.Creator() == nullptr) return false;
            WriteErrorLog("KScene::LoadGeometryResource file corruption (version 0)");
            return false;
          }
          // The common parameters are left unread by this layout, so the creator gets its own
          // values back with only MaterialId changed.
          return read.Surface(b, reader,
                              [extended](KRecordReader& rr, KMaterialParameters& m,
                                         KGeometryResourceBaseCreatorParameters&) {
                                return ReadOlderSurface(rr, m, extended);
                              });
        }
        if (IsCreatorChunk(id)) {
          KGeometryResourceBaseCreator* creator = read.Creator();
          return creator != nullptr &&
                 WithStream(b, [&](std::istream& in, int) { return creator->LoadParameters(in); });
        }
        return true;
      });
  return subs && read.Finish();
}
