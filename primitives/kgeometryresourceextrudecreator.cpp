/*
 * Turns a 2D profile into a mesh, either swept round an axis or pushed along z, and writes it into
 * the resource. Init makes the profile and has to run before Create, which refuses to build
 * without one. The setters store a parameter and ask for a rebuild; Create then clears the
 * resource and hands over to the radial or the linear builder. Both builders walk the profile's
 * layers twice in the same order, first to place rings of vertices and then to index them, so the
 * running base offset must advance alike in both passes.
 */
#include "primitives/kgeometryresourceextrudecreator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <istream>
#include <new>
#include <ostream>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kstreamutils.h"
#include "core/kvector.h"
#include "mesh/kedgevertex.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "mesh/ktriangulation.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"

namespace {

const char* const ClassName = "KGeometryResourceExtrudeCreator";

// Callers must order the corners so that the quad's diagonal is the edge from c back to a, because
// that is the edge whose flag is cleared.
void SetFace(KFace& face, int a, int b, int c) {
  face.a = a;
  face.b = b;
  face.c = c;
  // The diagonal of each quad is not drawn as a line.
  face.EdgeFlags[0] = 1;
  face.EdgeFlags[1] = 1;
  face.EdgeFlags[2] = 0;
  face.ShadingFlags = KFace::SmoothFace;
}

// Whether a closed contour runs clockwise on the scene's plane, where the
// profile's y (downward) is turned up: its signed area in the profile's own
// coordinates is then positive.
bool ClockwiseOnScene(const std::vector<KShape2Point>& points) {
  // Sums the shoelace terms, which give twice the area; only the sign matters, so nothing is
  // halved. For (0, 0), (1000, 0), (1000, 1000) the sum is 1000000 and the answer is true. A
  // contour of zero area counts as not clockwise.
  double area = 0.0;
  for (std::size_t h = 0; h < points.size(); ++h) {
    const KPoint2& a = points[h].Position;
    const KPoint2& b = points[(h + 1) % points.size()].Position;
    area += double(a.x) * double(b.y) - double(b.x) * double(a.y);
  }
  return area > 0.0;
}

}  // namespace

KGeometryResourceExtrudeCreator::KGeometryResourceExtrudeCreator(KHistory* history,
                                                                 KGeometryResource* resource,
                                                                 int materialId, bool radial)
    : KGeometryResourceParametricCreator(history, resource, materialId) {
  if (radial) {
    CreatorParameters = {10, 0.4f, 1};
  } else {
    CreatorParameters = {1, 0.8f, 0};
  }
  // The snapshot starts equal to the parameters because the setters compare with it to decide
  // whether a commit changed anything.
  CreatorSnapshot = CreatorParameters;
}

KGeometryResourceExtrudeCreator::~KGeometryResourceExtrudeCreator() = default;

// Only the flags that HandleCreatorFlags hands back are passed on. Skipping the sender keeps a
// change from bouncing straight back to the object that reported it.
void KGeometryResourceExtrudeCreator::Notify(KObject* sender, int flags) {
  flags = HandleCreatorFlags(flags);
  if (Resource != nullptr && Resource != sender) Resource->Notify(this, flags);
  if (Profile != nullptr && Profile.get() != sender) Profile->Notify(this, flags);
}

KGeometryResourceCreatorType KGeometryResourceExtrudeCreator::GetType() {
  return CreatorParameters.Type == 1 ? CreatorTypeRadialExtrude : CreatorTypeLinearExtrude;
}

bool KGeometryResourceExtrudeCreator::Init() {
  // An earlier profile is destroyed before the new one is made, so after a failed allocation the
  // pointer is null and Create returns false.
  Profile.reset();
  Profile = MakeUniqueOrLog<KShape2>(
      "KGeometryResourceExtrudeCreator::Init Memory allocation error", History, this);
  return Profile != nullptr && Profile->AddLayer();
}

KGeometryResourceExtrudeCreator* KGeometryResourceExtrudeCreator::Assign(
    KGeometryResourceCreator* other) {
  KGeometryResourceExtrudeCreator* same = AssignBlock(other);
  if (same != nullptr && same != this && Profile != nullptr && same->Profile != nullptr)
    Profile->Clone(same->Profile.get());
  return same;
}

// A type other than 0 or 1 gets its value back untouched, since Create makes no faces for it. A
// value of 2 becomes 3 for the radial type but stays 2 for the linear one.
int KGeometryResourceExtrudeCreator::ClampSegments(int type, int value) {
  if (type == 1) return value < 3 ? 3 : (value > 100 ? 100 : value);
  if (type == 0) return value < 1 ? 1 : (value > 100 ? 100 : value);
  return value;
}

void KGeometryResourceExtrudeCreator::SetHeight(float value, bool commit) {
  SetField(&Block::Height, value, commit);
}

void KGeometryResourceExtrudeCreator::SetSegments(int value, bool commit) {
  // The lambda's result tells whether the change is to be recorded. A call without commit stores
  // and rebuilds but reports false; a commit that matches the snapshot cancels the change instead.
  StoreAndRebuild(
      [&] {
        BeginChange();
        bool record = false;
        if (commit) {
          if (CreatorSnapshot.Segments == value)
            CancelChange();
          else
            record = true;
        }
        CreatorParameters.Segments = ClampSegments(CreatorParameters.Type, value);
        return record;
      },
      NotifyRebuild | NotifyRedraw | NotifyModified);
}

void KGeometryResourceExtrudeCreator::SetType(int value) {
  StoreAndRebuild(
      [&] {
        BeginChange();
        const bool record = CreatorSnapshot.Type != value;
        if (!record) CancelChange();
        CreatorParameters.Type = value;
        // Done inside the same change as the type. A linear extrusion with 1 segment becomes a
        // radial one with 3; switching back to linear leaves the 3 in place.
        if (value == 1 && CreatorParameters.Segments < 3) CreatorParameters.Segments = 3;
        return record;
      },
      NotifyRebuild | NotifyRedraw | NotifyModified);
}

bool KGeometryResourceExtrudeCreator::Create() {
  if (Profile == nullptr || Resource == nullptr) return false;
  Resource->Clear();
  // A document may hold any segment count; the mesh is built with the count
  // the setters would have stored.
  const int type = CreatorParameters.Type;
  // An unknown type counts as a successful build of an empty mesh.
  if (type != 0 && type != 1) {
    Resource->UpdateNormals();
    return true;
  }
  const int segments = ClampSegments(type, CreatorParameters.Segments);
  return type == 1 ? CreateRadial(segments) : CreateLinear(segments);
}

std::int64_t KGeometryResourceExtrudeCreator::CountVertices(int rings) const {
  // The sum is kept in 64 bits so that points times rings cannot overflow an int before ToCount
  // converts it. The builders must skip the same short layers as this loop. Four points give 40
  // vertices for 10 radial segments, and 8 for a single linear segment, which needs 2 rings.
  std::int64_t vertexCount = 0;
  for (const std::unique_ptr<KShape2Layer>& layer : Profile->Layers) {
    const std::int64_t n = static_cast<std::int64_t>(layer->Points.size());
    if (n >= 2) vertexCount += n * rings;
  }
  return vertexCount;
}

KGeometrySurface* KGeometryResourceExtrudeCreator::CreateWallSurface(std::int64_t edges,
                                                                     int segments) {
  KGeometrySurface* surface = Resource->CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KGeometryResourceExtrudeCreator::Create Cannot create surface");
    return nullptr;
  }
  ApplyCommonToSurface(surface);
  // Each edge makes one quad per segment, and each quad two triangles: 4 edges and 10 segments
  // need 80 faces. Caps are not counted here.
  if (!surface->CreateFaces(ToCount(edges * segments * 2))) {
    WriteErrorLog("KGeometryResourceExtrudeCreator::Create Cannot create faces");
    return nullptr;
  }
  return surface;
}

bool KGeometryResourceExtrudeCreator::CreateRadial(int segments) {
  const double height = static_cast<double>(CreatorParameters.Height) * 1000.0;
  const std::int64_t vertexCount = CountVertices(segments);
  if (vertexCount == 0) return true;
  if (!Resource->CreateVertices(ToCount(vertexCount))) return false;

  std::int64_t base = 0;
  for (const std::unique_ptr<KShape2Layer>& layer : Profile->Layers) {
    const auto& points = layer->Points;
    const std::int64_t n = static_cast<std::int64_t>(points.size());
    if (n < 2) continue;
    double lowest = points.front().Position.y;
    for (const KShape2Point& point : points) lowest = std::max(lowest, double(point.Position.y));
    for (int ring = 0; ring < segments; ++ring) {
      const double angle = ring * 2.0 * M_PI / segments;
      const double cosine = std::cos(angle);
      const double sine = std::sin(angle);
      for (std::int64_t h = 0; h < n; ++h) {
        const KPoint2& p = points[static_cast<size_t>(h)].Position;
        // The profile's y points down, so lowest is the largest y and the radius grows for points
        // higher up. With height 400 and lowest 100, a point at y = -100 gets radius 600. In ring
        // 0 it lands at (600 - 400 - 100) * 0.001 = 0.1, its own y turned up, so ring 0 reproduces
        // the profile at z = 0.
        const double radius = height + lowest - p.y;
        Resource->Vertices[static_cast<size_t>(base + ring * n + h)].Position =
            KPoint(static_cast<float>(p.x * 0.001),
                   static_cast<float>((radius * cosine - height - lowest) * 0.001),
                   static_cast<float>(radius * sine * 0.001));
      }
    }
    base += n * segments;
  }

  base = 0;
  const bool closed = Profile->Flags.Closed;
  for (const std::unique_ptr<KShape2Layer>& layer : Profile->Layers) {
    const std::int64_t n = static_cast<std::int64_t>(layer->Points.size());
    const std::int64_t edges = n < 2 ? 0 : (closed ? n : n - 1);
    KGeometrySurface* surface = CreateWallSurface(edges, segments);
    if (surface == nullptr) return false;
    // A short layer still gets a surface, without faces, but it placed no vertices, so base must
    // stay where it is.
    if (n < 2) continue;
    // The walls of a contour that runs counter-clockwise on the scene's
    // plane (x right, y up) face away from it; a closed one that runs the
    // other way would come out inside-out, so its walls are turned over.
    // Each quad keeps its diagonal as the edge that is not drawn.
    const bool turned = closed && ClockwiseOnScene(layer->Points);
    size_t face = 0;
    for (int j = 0; j < segments; ++j) {
      // The last ring joins ring 0 again instead of a duplicate of it, which is why only segments
      // rings were placed.
      const std::int64_t k = j + 1 < segments ? j + 1 : 0;
      for (std::int64_t h = 0; h < edges; ++h) {
        const std::int64_t m = (h + 1) % n;
        // The first letter names the ring, the second the end of the contour edge. With base 0, a
        // closed contour of 4 points and 10 segments, the last quad has j = 9, k = 0, h = 3 and m
        // = 0, so kh = 3, jh = 39, jm = 36 and km = 0.
        const int kh = static_cast<int>(base + k * n + h);
        const int jh = static_cast<int>(base + j * n + h);
        const int jm = static_cast<int>(base + j * n + m);
        const int km = static_cast<int>(base + k * n + m);
        if (turned) {
          SetFace(surface->Faces[face++], jm, jh, kh);
          SetFace(surface->Faces[face++], kh, km, jm);
        } else {
          SetFace(surface->Faces[face++], kh, jh, jm);
          SetFace(surface->Faces[face++], jm, km, kh);
        }
      }
    }
    base += n * segments;
  }
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceExtrudeCreator::CreateLinear(int segments) {
  const double height = static_cast<double>(CreatorParameters.Height) * 1000.0;
  const std::int64_t vertexCount = CountVertices(segments + 1);
  if (vertexCount == 0) return true;
  if (!Resource->CreateVertices(ToCount(vertexCount))) return false;

  std::int64_t base = 0;
  for (const std::unique_ptr<KShape2Layer>& layer : Profile->Layers) {
    const auto& points = layer->Points;
    const std::int64_t n = static_cast<std::int64_t>(points.size());
    if (n < 2) continue;
    for (int ring = 0; ring <= segments; ++ring) {
      // Rings run from one end to the other, both ends included: height 0.8 with 2 segments gives
      // z = 0.4, 0 and -0.4.
      const double z = -(height / segments * ring - 0.5 * height) * 0.001;
      for (std::int64_t h = 0; h < n; ++h) {
        const KPoint2& p = points[static_cast<size_t>(h)].Position;
        Resource->Vertices[static_cast<size_t>(base + ring * n + h)].Position =
            KPoint(static_cast<float>(p.x * 0.001), static_cast<float>(p.y * -0.001),
                   static_cast<float>(z));
      }
    }
    base += n * (segments + 1);
  }

  base = 0;
  const bool closed = Profile->Flags.Closed;
  for (const std::unique_ptr<KShape2Layer>& layer : Profile->Layers) {
    const std::int64_t n = static_cast<std::int64_t>(layer->Points.size());
    const std::int64_t edges = n < 2 ? 0 : (closed ? n : n - 1);
    KGeometrySurface* surface = CreateWallSurface(edges, segments);
    if (surface == nullptr) return false;
    if (n < 2) continue;
    size_t face = 0;
    for (int j = 0; j < segments; ++j) {
      const std::int64_t k = j + 1;
      for (std::int64_t h = 0; h < edges; ++h) {
        const std::int64_t m = (h + 1) % n;
        SetFace(surface->Faces[face++], static_cast<int>(base + j * n + h),
                static_cast<int>(base + j * n + m), static_cast<int>(base + k * n + m));
        SetFace(surface->Faces[face++], static_cast<int>(base + k * n + m),
                static_cast<int>(base + k * n + h), static_cast<int>(base + j * n + h));
      }
    }
    if (closed) {
      KContour cap;
      for (std::int64_t h = 0; h < n; ++h)
        cap.emplace_back(static_cast<std::int32_t>(base + h), 1, 0);
      // The cap is triangulated without a reference normal, so that it faces
      // the way the walls do, whichever way the contour runs; the crossing
      // test therefore looks along the axis of the prism itself. A refused
      // cap leaves the prism open and the build still succeeds.
      KTriangulation triangulation;
      if (triangulation.HasEdgeCrossing(cap, Resource->Vertices, KVector(0.0f, 0.0f, 1.0f))) {
        WriteErrorLog("ST: Edge crossing %d", static_cast<int>(n));
      } else {
        // The contour lists ring 0 only. The distance n * segments leads from one of its vertices
        // to the same point in the last ring, at the other end of the prism: with 4 points and 1
        // segment, vertex 2 pairs with vertex 6.
        triangulation.Triangulate(cap, Resource->Vertices, surface->Faces,
                                  KVector(0.0f, 0.0f, 0.0f), true, static_cast<int>(n * segments),
                                  true);
      }
    }
    base += n * (segments + 1);
  }
  Resource->UpdateNormals();
  return true;
}

bool KGeometryResourceExtrudeCreator::SaveData(std::ostream& out, int& size) {
  // Segments, height, type and then the profile is the order that LoadData and LoadParameters read
  // back. The values are written as held, without the clamp that Create applies to the segments.
  const KGeometryResourceExtrudeCreatorParameters& p = CreatorParameters;
  if (!KStreamUtils::Save(out, size, static_cast<unsigned>(p.Segments),
                          SavingMessage(ClassName, 1).c_str()) ||
      !KStreamUtils::Save(out, size, p.Height, SavingMessage(ClassName, 2).c_str()) ||
      !KStreamUtils::Save(out, size, p.Type, SavingMessage(ClassName, 3).c_str()))
    return false;
  return Profile == nullptr || Profile->SaveData(out, size);
}

bool KGeometryResourceExtrudeCreator::LoadData(std::istream& in, int size) {
  // The values go straight into the creator's block, so a failed read leaves the fields before it
  // already replaced.
  KGeometryResourceExtrudeCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // The segment count is stored as uint32; its bits go into the int field.
  if (!reader.Read(p.Segments, 1) ||
      !reader.Read(p.Height, "KGeometryResourceExtrudeCreator Error loading saving file (2)") ||
      !reader.Read(p.Type, 3))
    return false;
  // The profile reads through the same reader, so that SkipRest carries on from where the profile
  // stopped.
  if (Profile != nullptr && !Profile->LoadData(reader)) return false;
  return reader.SkipRest(4);
}

bool KGeometryResourceExtrudeCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceExtrudeCreatorParameters& p = CreatorParameters;
  if (!v0.Read(p.Segments) || !v0.Read(p.Height) || !v0.Read(p.Type)) return false;
  return Profile == nullptr || Profile->Load(in);
}
