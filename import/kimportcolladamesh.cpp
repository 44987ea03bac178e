// The mesh reader of the Collada importer: one "mesh" element becomes one
// part (a resource with one surface) per polygon list.

#include <tinyxml2.h>

#include <cstring>
#include <limits>
#include <string>

#include "core/klog.h"
#include "core/kmemory.h"
#include "import/kimportcollada.h"
#include "import/kimportname.h"
#include "mesh/kgeometryresource.h"

using tinyxml2::XMLElement;

namespace {

// Offsets of an input are below this.
constexpr int MaxOffset = 64;
// Polygons of up to this many corners, all of different vertices, are cut
// over the mesh's vertices directly.
constexpr std::size_t MaxDirectCorners = 8;

// The "source" child of the mesh whose id is the reference less its first
// character.
const XMLElement* FindSource(const XMLElement* mesh, const char* reference) {
  // An empty reference is refused here because it has no first character to drop: reference + 1
  // would point past its terminator.
  if (reference == nullptr || reference[0] == '\0') return nullptr;
  // The first match in document order wins. For the reference "#a-pos" the id looked for is
  // "a-pos"; a source without an id is passed over, and the dropped character is not checked.
  for (const XMLElement* source = mesh->FirstChildElement("source"); source != nullptr;
       source = source->NextSiblingElement("source")) {
    const char* id = source->Attribute("id");
    if (id != nullptr && std::strcmp(id, reference + 1) == 0) return source;
  }
  return nullptr;
}

// The POSITION source of the "vertices" element the VERTEX source names;
// false (logged) when there is none.
bool FindPositionSource(const XMLElement* mesh, const char* vertexSource,
                        const char*& positionSource) {
  // An empty VERTEX source has no character to drop before the comparison below, so it goes
  // straight to the "not found" message.
  if (vertexSource[0] != '\0') {
    for (const XMLElement* vertices = mesh->FirstChildElement("vertices"); vertices != nullptr;
         vertices = vertices->NextSiblingElement("vertices")) {
      const char* id = vertices->Attribute("id");
      if (id == nullptr || std::strcmp(id, vertexSource + 1) != 0) continue;
      // The inputs are checked in order up to the first POSITION: a missing attribute before it
      // fails the mesh, one after it is not reached. A matching element without POSITION does not
      // end the search, which goes on to later "vertices" elements.
      for (const XMLElement* input = vertices->FirstChildElement("input"); input != nullptr;
           input = input->NextSiblingElement("input")) {
        const char* semantic = input->Attribute("semantic");
        if (semantic == nullptr) {
          WriteErrorLog("KImportCollada semantic not found in vertices input");
          return false;
        }
        const char* source = input->Attribute("source");
        if (source == nullptr) {
          WriteErrorLog("KImportCollada source not found in vertices input");
          return false;
        }
        if (std::strcmp(semantic, "POSITION") == 0) {
          positionSource = source;
          return true;
        }
      }
    }
  }
  WriteErrorLog("KImportCollada vertices (%s) not found for polylist in mesh",
                CleanImportName(vertexSource).c_str());
  return false;
}

// Reads an attribute that must be a number of at least 0. The caller gives the whole message for a
// missing attribute, and what names the place in the other messages. On a false return value may
// already hold the negative number, so it must not be used.
bool ReadCount(const XMLElement* element, const char* attribute, int& value, const char* missing,
               const char* what) {
  const char* text = element->Attribute(attribute);
  if (text == nullptr) {
    // The message goes in as an argument and not as the format, so a percent sign in it would be
    // printed as it stands.
    WriteErrorLog("%s", missing);
    return false;
  }
  const char* position = text;
  if (KImportCollada::ReadInt(position, value) != KImportCollada::Number::Value) {
    WriteErrorLog("KImportCollada bad number in %s", what);
    return false;
  }
  if (value < 0) {
    WriteErrorLog("KImportCollada count %d out of range in %s", value, what);
    return false;
  }
  return true;
}

// The float_array of the source the reference names (what: "vertices" or
// "textcoord") and its count; false (logged) when that source lacks one of
// them. array stays null when no source matches.
bool FindArray(const XMLElement* mesh, const char* reference, const char* what,
               const XMLElement*& array, int& count) {
  array = nullptr;
  const XMLElement* source = FindSource(mesh, reference);
  // A reference without a source is no failure, and count keeps whatever the caller had in it.
  // Callers must therefore test array before they use the count.
  if (source == nullptr) return true;
  const XMLElement* found = source->FirstChildElement("float_array");
  if (found == nullptr) {
    WriteErrorLog("KImportCollada float array not found in %s source", what);
    return false;
  }
  const std::string name = std::string("float_array ") + what;
  const std::string missing = "KImportCollada count not found in " + name;
  if (!ReadCount(found, "count", count, missing.c_str(), name.c_str())) return false;
  // Set last, so that a non-null array comes with a count that was read and is not negative.
  array = found;
  return true;
}

// The first count numbers of a text, each handed to store(i, value) as it is
// read; ReadFloats' outcome.
template <class Store>
KImportCollada::Number ReadFloatsInto(const char* text, std::size_t count, Store&& store) {
  // The values are stored in ascending order of i and the reading stops at the first failure, so
  // what came before it has been stored already. A count of 0 gives Value without looking at the
  // text.
  const char* position = text;
  for (std::size_t i = 0; i < count; ++i) {
    float value = 0.0f;
    const KImportCollada::Number read = KImportCollada::ReadFloat(position, value);
    if (read != KImportCollada::Number::Value) return read;
    store(i, value);
  }
  return KImportCollada::Number::Value;
}

}  // namespace

// A pass over the primitives of one kind before ImportMesh makes a part of any of them. It adds to
// both totals, which the caller sets to 0, and fails the whole mesh on a count, input or source
// that is malformed.
bool KImportCollada::CountMesh(const XMLElement* mesh, const char* kind, int& vertexTotal,
                               std::int64_t& faceTotal) {
  for (const XMLElement* primitive = mesh->FirstChildElement(kind); primitive != nullptr;
       primitive = primitive->NextSiblingElement(kind)) {
    int count = 0;
    if (!ReadCount(primitive, "count", count, "KImportCollada count not found in mesh polylist",
                   kind))
      return false;
    // These are polygons as the file counts them, not triangles: two quads add 2 here, though
    // ReadPart makes four faces of them. The sum is 64 bits wide because several int counts
    // together can pass the range of int.
    faceTotal += count;
    const char* vertexSource = nullptr;
    for (const XMLElement* input = primitive->FirstChildElement("input"); input != nullptr;
         input = input->NextSiblingElement("input")) {
      const char* semantic = input->Attribute("semantic");
      if (semantic == nullptr) {
        WriteErrorLog("KImportCollada semantic not found in polylist input");
        return false;
      }
      const char* source = input->Attribute("source");
      if (source == nullptr) {
        WriteErrorLog("KImportCollada source of %s not found in polylist",
                      CleanImportName(semantic).c_str());
        return false;
      }
      // The last VERTEX input wins, as it does in ReadPart.
      if (std::strcmp(semantic, "VERTEX") == 0) vertexSource = source;
    }
    if (vertexSource == nullptr) {
      WriteErrorLog("KImportCollada vertices surce not found for polylist in mesh");
      return false;
    }
    const char* positionSource = nullptr;
    if (!FindPositionSource(mesh, vertexSource, positionSource)) return false;
    const XMLElement* array = nullptr;
    int floats = 0;
    if (!FindArray(mesh, positionSource, "vertices", array, floats)) return false;
    // The primitive then adds no vertices, but its polygons are already in faceTotal.
    if (array == nullptr) continue;
    // Three floats make a vertex, so a count of 24 adds 8. The sum stops at the largest int
    // instead of overflowing: with room for only 5 more, those 8 add 5. Primitives that share a
    // source count it once each.
    vertexTotal += std::min(floats / 3, std::numeric_limits<int>::max() - vertexTotal);
  }
  return true;
}

// Makes one Instance step per part, collects their indices in made and lets Place put them into
// list under the matrix. A mesh whose key is already known gets new steps over the old parts and
// is not read again. False means that a Spend was refused or the mesh could not be read.
bool KImportCollada::ImportMesh(const XMLElement* mesh, const std::string& name,
                                const std::string& key, const Bindings& bindings, Members& list,
                                const KMatrix& matrix) {
  WriteErrorLog("Mesh %s", name.c_str());
  Members made;
  // The bindings are not looked at on this path: reused parts keep the materials they were given
  // when they were read.
  if (const auto known = meshParts_.find(key); known != meshParts_.end()) {
    for (std::size_t part : known->second) {
      if (!Spend()) return false;
      KColladaStep step;
      step.kind = KColladaStep::Kind::Instance;
      step.index = part;
      made.push_back(AddStep(std::move(step)));
    }
    return Place(name, made, list, matrix);
  }

  // One kind is taken per mesh: where there is a polylist, the triangles elements are not read.
  // CountMesh and the loop below must get the same kind, or the totals would speak of other
  // primitives than the parts.
  const bool polylist = mesh->FirstChildElement("polylist") != nullptr;
  const char* kind = polylist ? "polylist" : "triangles";
  int vertexTotal = 0;
  std::int64_t faceTotal = 0;
  if (!CountMesh(mesh, kind, vertexTotal, faceTotal)) return false;
  WriteErrorLog("Number of vertices in mesh:%d", vertexTotal);
  WriteErrorLog("Number of faces in mesh:%lld", static_cast<long long>(faceTotal));
  WriteErrorLog("Number of surfaces in mesh:%zu", bindings.size());
  // This is success with nothing placed. It also takes in a mesh with neither kind of primitive,
  // for which CountMesh finds nothing to add.
  if (faceTotal == 0) {
    WriteErrorLog("Skipping mesh with 0 faces");
    return true;
  }

  for (const XMLElement* primitive = mesh->FirstChildElement(kind); primitive != nullptr;
       primitive = primitive->NextSiblingElement(kind)) {
    if (!Spend()) return false;
    KColladaMeshPart part;
    part.meshName = name;
    // A primitive without the attribute, or with a symbol the bindings do not know, leaves
    // part.material as the part was made.
    if (const char* symbol = primitive->Attribute("material")) {
      if (const auto bound = bindings.find(symbol); bound != bindings.end())
        part.material = bound->second;
    }
    if (!ReadPart(mesh, primitive, polylist, part)) return false;
    // The size before the push is the index the part is about to get. Both this entry and
    // step.index must take it before parts_ grows below.
    meshParts_[key].push_back(parts_.size());
    KColladaStep step;
    step.kind = KColladaStep::Kind::Instance;
    step.index = parts_.size();
    parts_.push_back(std::move(part));
    made.push_back(AddStep(std::move(step)));
  }
  return Place(name, made, list, matrix);
}

// Gives list at most one entry for the whole mesh, so that the matrix is stored once: on the
// instance itself when there is a single part, otherwise on a group that holds the instances.
bool KImportCollada::Place(const std::string& name, const Members& made, Members& list,
                           const KMatrix& matrix) {
  // No parts leave list as it was, and that is not a failure.
  if (made.empty()) return true;
  if (made.size() == 1) {
    // The reference points into steps_, so no step may be added while it is in use.
    KColladaStep& instance = steps_[made.front()];
    instance.placed = true;
    instance.matrix = matrix;
    list.push_back(made.front());
    return true;
  }
  if (!Spend()) return false;
  KColladaStep group;
  group.kind = KColladaStep::Kind::MeshGroup;
  group.name = name;
  group.matrix = matrix;
  // The group's members are indices into steps_. These instances are not marked as placed here;
  // the group's matrix stands for all of them.
  group.members = made;
  list.push_back(AddStep(std::move(group)));
  return true;
}

// Reads one primitive in a fixed order: inputs, positions, texture coordinates, index lists, then
// polygons, since each stage checks against the sizes of those before. Malformed data is logged
// and fails the part, while a polygon that gives no faces is only counted in withoutFaces_. The
// member vectors used here are working room that the next call fills again.
bool KImportCollada::ReadPart(const XMLElement* mesh, const XMLElement* primitive, bool polylist,
                              KColladaMeshPart& part) {
  const char* kind = primitive->Name();
  int count = 0;
  if (!ReadCount(primitive, "count", count, "KImportCollada count not found in mesh polylist",
                 kind))
    return false;

  // Inputs.
  int vertexOffset = 0;
  // Without a texture input this stays 0 and textureList_ collects the indices at offset 0, which
  // are not read while textured is false.
  int textureOffset = 0;
  int highestOffset = 0;
  const char* vertexSource = nullptr;
  const char* textureSource = nullptr;
  for (const XMLElement* input = primitive->FirstChildElement("input"); input != nullptr;
       input = input->NextSiblingElement("input")) {
    const char* semantic = input->Attribute("semantic");
    if (semantic == nullptr) {
      WriteErrorLog("KImportCollada semantic not found in polylist input");
      return false;
    }
    const std::string shown = CleanImportName(semantic);
    const char* offsetText = input->Attribute("offset");
    if (offsetText == nullptr) {
      WriteErrorLog("KImportCollada offset of %s not found in polylist", shown.c_str());
      return false;
    }
    const char* source = input->Attribute("source");
    if (source == nullptr) {
      WriteErrorLog("KImportCollada source of %s not found in polylist", shown.c_str());
      return false;
    }
    int offset = 0;
    const char* position = offsetText;
    // The upper bound keeps the stride at MaxOffset or less, and the overflow check on cornerTotal
    // further down depends on that.
    if (ReadInt(position, offset) != Number::Value || offset < 0 || offset >= MaxOffset) {
      WriteErrorLog("KImportCollada offset of %s out of range in polylist", shown.c_str());
      return false;
    }
    // Inputs of every semantic count, also those not used here, because their indices take up
    // places in p. VERTEX at 0, NORMAL at 1 and TEXCOORD at 2 give 2, and so three indices per
    // corner.
    highestOffset = std::max(highestOffset, offset);
    if (std::strcmp(semantic, "VERTEX") == 0) {
      vertexOffset = offset;
      vertexSource = source;
    } else if (std::strcmp(semantic, "TEXCOORD") == 0) {
      // The set is optional in the format; an input without one is set 0.
      int set = 0;
      if (const char* setText = input->Attribute("set")) {
        position = setText;
        if (ReadInt(position, set) != Number::Value) {
          WriteErrorLog("KImportCollada bad number in %s", "input set");
          return false;
        }
      }
      // Only set 0 is used; of several such inputs the last one wins.
      if (set == 0) {
        textureOffset = offset;
        textureSource = source;
      }
    }
  }
  if (vertexSource == nullptr) {
    WriteErrorLog("KImportCollada vertices surce not found for polylist in mesh");
    return false;
  }

  // Positions.
  const char* positionSource = nullptr;
  if (!FindPositionSource(mesh, vertexSource, positionSource)) return false;
  const XMLElement* array = nullptr;
  int floats = 0;
  if (!FindArray(mesh, positionSource, "vertices", array, floats)) return false;
  // When no source matches, the part has no vertices, and the first polygon with three or more
  // corners fails the index check below.
  if (array != nullptr) {
    // A remainder is left out: 10 floats make 3 vertices and the tenth is not read.
    const int n = floats / 3;
    if (n > KGeometryResource::MaxVertexCount) {
      WriteErrorLog("KImportCollada create vertices error");
      return false;
    }
    if (array->GetText() == nullptr) {
      WriteErrorLog("KImportCollada text not found in float_array vertices");
      return false;
    }
    // Charged before any room is made, so a refused count allocates no vertices.
    if (!SpendElements(n)) return false;
    // The numbers go straight into the vertices, made once the text can
    // hold them; a text too short for them is read through to its outcome.
    const auto wanted = static_cast<std::size_t>(n);
    Number read = Number::End;
    if (3 * wanted <= TokenBound(array->GetText())) {
      ReserveMapped(part.vertices, wanted);
      part.vertices.resize(wanted);
      // The i-th number belongs to vertex i / 3: number 7 is the y of vertex 2.
      read = ReadFloatsInto(array->GetText(), 3 * wanted, [&](std::size_t i, float value) {
        KPoint& position = part.vertices[i / 3].Position;
        (i % 3 == 0 ? position.x : i % 3 == 1 ? position.y : position.z) = value;
      });
    } else {
      // The values in numbers_ are not used afterwards. The call only tells a bad number from a
      // text that ends too soon, so that the right message is logged.
      read = ReadFloats(array->GetText(), std::int64_t{3} * n, numbers_);
    }
    if (read != Number::Value) {
      WriteErrorLog(read == Number::End ? "KImportCollada to less data in vertices text"
                                        : "KImportCollada bad number in float_array vertices");
      return false;
    }
  }

  // Texture coordinates: (u, v) pairs.
  std::vector<KUVCoordinates> uvs;
  // Turns true only once uvs has been filled, and each later use of uvs depends on it. A TEXCOORD
  // whose source is not found leaves the part untextured and does not fail it.
  bool textured = false;
  if (textureSource != nullptr) {
    WriteErrorLog("Uv found for mesh");
    if (!FindArray(mesh, textureSource, "textcoord", array, floats)) return false;
    if (array != nullptr) {
      if (array->GetText() == nullptr) {
        WriteErrorLog("KImportCollada text not found in float_array textcoord");
        return false;
      }
      // An odd last float is left out: 9 floats make 4 pairs.
      const auto m = static_cast<std::size_t>(floats / 2);
      Number read = Number::End;
      if (2 * m <= TokenBound(array->GetText())) {
        ReserveMapped(uvs, m);
        uvs.resize(m);
        read = ReadFloatsInto(array->GetText(), 2 * m, [&](std::size_t i, float value) {
          (i % 2 == 0 ? uvs[i / 2].u : uvs[i / 2].v) = value;
        });
      } else {
        read =
            ReadFloats(array->GetText(), std::int64_t{2} * static_cast<std::int64_t>(m), numbers_);
      }
      if (read != Number::Value) {
        WriteErrorLog(read == Number::End ? "KImportCollada to less data in textcoord text"
                                          : "KImportCollada bad number in float_array textcoord");
        return false;
      }
      textured = true;
    }
  }
  // Inputs may share an offset and then share an index, so the stride comes from the highest
  // offset and not from the number of inputs.
  const int stride = highestOffset + 1;

  // The index lists.
  const XMLElement* p = primitive->FirstChildElement("p");
  if (p == nullptr) {
    WriteErrorLog("KImportCollada p not found in mesh");
    return false;
  }
  // Stays null for triangles, which have three corners each and need no such list.
  const XMLElement* vcount = nullptr;
  if (polylist) {
    vcount = primitive->FirstChildElement("vcount");
    if (vcount == nullptr) {
      WriteErrorLog("KImportCollada vcount not found in mesh");
      return false;
    }
    if (vcount->GetText() == nullptr) {
      WriteErrorLog("KImportCollada vcount text not found in mesh");
      return false;
    }
  }
  if (p->GetText() == nullptr) {
    WriteErrorLog("KImportCollada p text not found in mesh");
    return false;
  }

  // Corners per polygon; fewer than three make no face but keep their
  // indices in p.
  std::int64_t faceTotal = 0;
  std::int64_t cornerTotal = 0;
  if (polylist) {
    // A list that merely ends early is not Bad; the size check below catches it. That check must
    // stay, because the polygon loop reads vcount_ up to count.
    if (ReadInts(vcount->GetText(), count, vcount_) == Number::Bad) {
      WriteErrorLog("KImportCollada bad number in vcount");
      return false;
    }
    if (vcount_.size() < static_cast<std::size_t>(count)) {
      WriteErrorLog("KImportCollada to less data in vcount in mesh");
      return false;
    }
    for (int corners : vcount_) {
      // A polygon of n corners gives n - 2 triangles: the counts 4, 3 and 2 make 2 + 1 + 0 = 3
      // faces and 9 corners. A negative count adds to neither sum, and the polygon loop reads no
      // indices for it.
      if (corners >= 3) faceTotal += corners - 2;
      if (corners > 0) cornerTotal += corners;
    }
  } else {
    faceTotal = count;
    // Widened before the multiplication, since three times a large int count would overflow an
    // int.
    cornerTotal = std::int64_t{3} * count;
  }
  // The stride is at most MaxOffset, so a total that passes this test can be multiplied by it
  // without overflow.
  if (cornerTotal > std::numeric_limits<std::int64_t>::max() / MaxOffset) {
    WriteErrorLog("KImportCollada to less data in p in mesh");
    return false;
  }
  const std::int64_t needed = cornerTotal * stride;
  if (ReadInts(p->GetText(), needed, indices_) == Number::Bad) {
    WriteErrorLog("KImportCollada bad number in p");
    return false;
  }
  // The polygon loop takes exactly needed indices and does not test for the end of indices_; this
  // check is what allows that.
  if (indices_.size() < static_cast<std::size_t>(needed)) {
    WriteErrorLog("KImportCollada to less data in p in mesh");
    return false;
  }
  if (faceTotal > std::numeric_limits<int>::max()) {
    WriteErrorLog("KImportCollada create faces eror");
    return false;
  }
  if (!SpendElements(faceTotal)) return false;
  part.textured = textured;
  // Room for the case that every polygon can be cut. Only the first face entries are kept in the
  // end.
  ReserveMapped(part.faces, static_cast<std::size_t>(faceTotal));
  part.faces.resize(static_cast<std::size_t>(faceTotal));

  // Polygons.
  const int vertexCount = static_cast<int>(part.vertices.size());
  const int uvCount = static_cast<int>(uvs.size());
  std::size_t next = 0;  // in indices_
  std::size_t face = 0;
  // next has to move past each polygon's indices even when it gives no faces, which is why the
  // corners are read before their number is tested. Otherwise the polygons after it would start at
  // the wrong index.
  for (int k = 0; k < count; ++k) {
    const int corners = polylist ? vcount_[static_cast<std::size_t>(k)] : 3;
    positionList_.clear();
    textureList_.clear();
    for (int j = 0; j < corners; ++j) {
      for (int o = 0; o < stride; ++o) {
        const int i = indices_[next++];
        // Each index of the corner is taken from the list and only the two wanted offsets are
        // kept. When both offsets are equal the same index goes into both lists.
        if (o == vertexOffset) positionList_.push_back(i);
        if (o == textureOffset) textureList_.push_back(i);
      }
    }
    if (corners < 3) {
      ++withoutFaces_;
      continue;
    }
    // Checked before the corners are used, because the cut and the vertex copies index
    // part.vertices with them.
    for (int i : positionList_) {
      if (i < 0 || i >= vertexCount) {
        WriteErrorLog("KImportCollada vertex index %d out of range in mesh", i);
        return false;
      }
    }
    if (textured) {
      for (int i : textureList_) {
        if (i < 0 || i >= uvCount) {
          WriteErrorLog("KImportCollada texcoord index %d out of range in mesh", i);
          return false;
        }
      }
    }
    // Gives the texture coordinates of a corner, with v turned over: 0.25 becomes 0.75. Valid only
    // when textured is set, as it indexes uvs through textureList_.
    auto uvOf = [&](int corner) {
      const KUVCoordinates& uv =
          uvs[static_cast<std::size_t>(textureList_[static_cast<std::size_t>(corner)])];
      return KUVCoordinates(uv.u, 1.0f - uv.v);
    };
    // A triangle needs no cut and keeps its corners in the order of the file.
    if (corners == 3) {
      KFace& out = part.faces[face++];
      out.a = positionList_[0];
      out.b = positionList_[1];
      out.c = positionList_[2];
      out.ShadingFlags = 1;
      if (textured)
        for (int c = 0; c < 3; ++c) out.uv[c] = uvOf(c);
      continue;
    }
    // The polygon is cut over copies of its corners' vertices, numbered by
    // corner, so that a vertex the polygon visits twice counts as two
    // corners. A small polygon whose corners are all different vertices is
    // cut over the mesh's own vertices instead: the same positions under a
    // one-to-one renumbering, so the same faces, without the copies.
    triangles_.clear();
    const auto n = static_cast<std::size_t>(corners);
    bool distinct = n <= MaxDirectCorners;
    // Compares each pair of corners, at most 28 pairs for 8 corners. A longer polygon starts with
    // distinct false and goes to the copies without a comparison.
    for (std::size_t j = 1; distinct && j < n; ++j)
      for (std::size_t i = 0; i < j; ++i)
        if (positionList_[i] == positionList_[j]) distinct = false;
    int c = 0;
    if (distinct) {
      c = triangulation_.TriangulatePolygon(positionList_.data(), n, part.vertices, triangles_,
                                            true, true);
    } else {
      // A polygon over the vertices 5 6 7 5 8 becomes the corners 0 1 2 3 4 here, with corners 0
      // and 3 as separate copies of vertex 5.
      contourVertices_.clear();
      corners_.clear();
      for (int j = 0; j < corners; ++j) {
        corners_.push_back(j);
        contourVertices_.push_back(
            part.vertices[static_cast<std::size_t>(positionList_[static_cast<std::size_t>(j)])]);
      }
      c = triangulation_.TriangulatePolygon(corners_.data(), corners_.size(), contourVertices_,
                                            triangles_, true, true);
    }
    // Any other number of faces than corners - 2 drops the whole polygon. face does not move, so
    // the next polygon takes the places counted for this one.
    if (c != corners - 2) {
      WriteErrorLog("Error during triangulation");
      ++withoutFaces_;
      continue;
    }
    // The corner number of a face index: itself after the copies, its place
    // in the polygon after the direct cut.
    auto cornerOf = [&](int index) {
      if (!distinct) return index;
      // The search has no end test. It relies on the direct cut giving back vertex numbers from
      // positionList_, and distinct makes the place found the only one.
      int j = 0;
      while (positionList_[static_cast<std::size_t>(j)] != index) ++j;
      return j;
    };
    for (const KFace& triangle : triangles_) {
      KFace& out = part.faces[face++];
      // Goes through corner numbers because texture coordinates belong to a corner, not to a
      // vertex. For the polygon 10 11 12 13 and the triangle (10, 12, 13) they are 0, 2 and 3,
      // which give back the same vertices and pick the texture indices of those corners.
      const int cornersOf[3] = {cornerOf(triangle.a), cornerOf(triangle.b), cornerOf(triangle.c)};
      out.a = positionList_[static_cast<std::size_t>(cornersOf[0])];
      out.b = positionList_[static_cast<std::size_t>(cornersOf[1])];
      out.c = positionList_[static_cast<std::size_t>(cornersOf[2])];
      if (textured)
        for (int v = 0; v < 3; ++v) out.uv[v] = uvOf(cornersOf[v]);
    }
  }
  // The faces of polygons that did not triangulate are dropped, not left as
  // faces of vertex 0.
  part.faces.resize(face);
  return true;
}
