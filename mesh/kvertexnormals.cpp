#include "mesh/kvertexnormals.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <thread>

#include "core/kmemory.h"
#include "mesh/kgeometrysurface.h"

namespace {

// Work of at least this many items is shared out between threads, at most
// MostParts of them.
constexpr std::size_t Large = std::size_t{1} << 17;
constexpr unsigned MostParts = 4;

unsigned PartsFor(std::size_t items) {
  if (items < Large) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, MostParts);
}

// The bounds of part `part` of [0, count) in `parts` parts.
std::size_t PartStart(std::size_t count, unsigned part, unsigned parts) {
  return count * part / parts;
}

// Runs work(part, begin, end) over the parts of [0, count), each part but
// the first on a thread of its own. Work must treat each part on its own,
// so that the result is that of the parts run one after the other. Parts
// whose thread cannot be started run here.
template <class Work>
void RunParts(unsigned parts, std::size_t count, Work&& work) {
  std::vector<std::thread> helpers;
  unsigned started = 1;
  if (parts > 1) {
    try {
      helpers.reserve(parts - 1);
      for (; started < parts; ++started) {
        const std::size_t begin = PartStart(count, started, parts);
        const std::size_t end = PartStart(count, started + 1, parts);
        helpers.emplace_back([&work, started, begin, end] { work(started, begin, end); });
      }
    } catch (const std::exception&) {
      // This part and those after it run here.
    }
  }
  work(0u, std::size_t{0}, PartStart(count, 1, parts));
  for (std::thread& helper : helpers) helper.join();
  for (unsigned part = started; part < parts; ++part)
    work(part, PartStart(count, part, parts), PartStart(count, part + 1, parts));
}

// A vertex's state in the passes over a surface: not touched by it; every
// corner at it sums every face there (its normal is the vertex's sum);
// its corners are summed one by one.
enum : unsigned char { Untouched = 0, Smooth = 1, Mixed = 2 };

// Whether unit normals whose cosines to one unit direction are all at least
// `nearest` are every two within the angle of `threshold`, by far more than
// the rounding of the test (KVector::Dot rounded to float). Normals at
// angles of at most b from one direction are at most 2 b apart, so the
// cosine between them is at least 2 cos(b)^2 - 1. Room is left for the
// lengths of the normals (squares within 2e-5 of 1) and of the direction
// (a float vector made unit length).
bool AllWithinAngle(float nearest, float threshold) {
  const double cosine = nearest / 1.00002;
  const double apart = 2 * cosine * cosine - 1;
  const double least = apart * (apart >= 0 ? 0.99998 : 1.00002);
  return least - 1e-6 > threshold;
}

// The smooth normals of the corners at one mixed vertex, from its corners
// in face order (then corners a, b, c): corner t sums, in that order, the
// normal of its own face at that face's first place there and the normals
// of the other faces within the smooth angle of its own; the sum is then
// made unit length. Corners that sum the same places get one sum, made
// once: the places a corner sums are a mask over the vertex's corners, and
// a corner whose mask an earlier corner had takes that corner's normal. Up
// to MaskedCorners corners; a vertex with more sums every corner on its
// own. The tests are made without branches (which faces lie within the
// angle is too mixed to predict).
class KVertexSmoothing {
 public:
  static constexpr std::size_t MaskedCorners = 64;

  KVertexSmoothing(std::vector<KFace>& faces, const KVector* faceNormals, float threshold)
      : faces_(faces), faceNormals_(faceNormals), threshold_(threshold) {}

  // The normals of the corners [first, last) (corner 3 * face + k) of one
  // vertex, written into their faces.
  void Smooth(const int* first, const int* last) {
    count_ = static_cast<std::size_t>(last - first);
    if (count_ > places_.size()) places_.resize(count_);
    for (std::size_t t = 0; t < count_; ++t) {
      Place& place = places_[t];
      const auto corner = static_cast<unsigned>(first[t]);
      place.face = corner / 3u;
      place.corner = corner % 3u;
      place.normal = faceNormals_[place.face];
      // A face that repeats the vertex has its places side by side.
      place.first = t == 0 || places_[t - 1].face != place.face;
    }
    if (count_ <= MaskedCorners)
      SmoothMasked();
    else
      SmoothEach();
  }

 private:
  struct Place {
    KVector normal;
    unsigned face;
    unsigned corner;
    bool first;  // the face's first place at the vertex
  };

  KVector& Target(std::size_t t) const {
    return faces_[places_[t].face].VertexNormals[places_[t].corner];
  }
  // Whether corner t sums place s: its own face at its first place, another
  // face within the angle.
  bool Sums(const Place& t, const Place& s) const {
    const bool within = t.normal.Dot(s.normal) > threshold_;
    return t.face == s.face ? s.first : within;
  }

  void SmoothMasked() {
    std::uint64_t masks[MaskedCorners];
    for (std::size_t t = 0; t < count_; ++t) {
      const Place& corner = places_[t];
      std::uint64_t mask = 0;
      for (std::size_t s = 0; s < count_; ++s) mask |= std::uint64_t{Sums(corner, places_[s])} << s;
      masks[t] = mask;
    }
    for (std::size_t t = 0; t < count_; ++t) {
      std::size_t same = 0;
      while (same < t && masks[same] != masks[t]) ++same;
      if (same < t) {
        Target(t) = Target(same);
        continue;
      }
      KVector sum;
      for (std::uint64_t mask = masks[t]; mask != 0; mask &= mask - 1)
        sum += places_[static_cast<std::size_t>(std::countr_zero(mask))].normal;
      sum.Normalize();
      Target(t) = sum;
    }
  }

  void SmoothEach() {
    for (std::size_t t = 0; t < count_; ++t) {
      KVector sum;
      for (std::size_t s = 0; s < count_; ++s) {
        if (Sums(places_[t], places_[s])) sum += places_[s].normal;
      }
      sum.Normalize();
      Target(t) = sum;
    }
  }

  std::vector<KFace>& faces_;
  const KVector* faceNormals_;
  float threshold_;
  std::size_t count_ = 0;
  std::vector<Place> places_;
};

// Fresh room for count items of T (a type of plain values), offered large
// pages and mapped in at once (a fresh page costs more to fault in than the
// work done on it); not cleared.
template <class T>
class Room {
 public:
  Room() = default;
  explicit Room(std::size_t count) { Make(count); }
  void Make(std::size_t count) {
    bytes_ = std::make_unique_for_overwrite<std::byte[]>(count * sizeof(T));
    AdviseLargePages(bytes_.get(), count * sizeof(T));
    PrefaultPages(bytes_.get(), count * sizeof(T));
  }
  bool Empty() const { return bytes_ == nullptr; }
  T* get() const { return reinterpret_cast<T*>(bytes_.get()); }
  T& operator[](std::size_t i) const { return get()[i]; }

 private:
  std::unique_ptr<std::byte[]> bytes_;
};

// The passes over one surface, with the scratch of the whole mesh.
class SurfaceNormals {
 public:
  SurfaceNormals(const std::vector<KVertex>& vertices, std::size_t largest)
      : vertices_(vertices),
        vertexCount_(vertices.size()),
        largest_(largest),
        states_(vertexCount_),
        sums_(vertexCount_),
        nearest_(vertexCount_),
        touched_(vertexCount_),
        corners_(3 * largest),
        normals_(largest) {
    std::memset(states_.get(), Untouched, vertexCount_);
  }

  void Compute(KGeometrySurface& surface, const std::vector<int>* renumbering) {
    faces_ = &surface.Faces;
    faceCount_ = faces_->size();
    threshold_ =
        static_cast<float>(std::cos(static_cast<double>(surface.SmoothAngle) * 3.1415 / 180.0));
    parts_ = PartsFor(faceCount_);
    FaceNormals(renumbering);
    // The passes over the vertices split them into ranges, each part
    // scanning every face for the corners at its own vertices: every sum
    // then runs in face order, whatever the parts.
    RunParts(parts_, vertexCount_, [&](unsigned part, std::size_t lo, std::size_t hi) {
      SumFaces(part, lo, hi);
      for (std::size_t t = 0; t < touchedCount_[part]; ++t) {
        const auto v = static_cast<std::size_t>(touched_[lo + t]);
        sums_[v].Normalize();
        nearest_[v] = std::numeric_limits<float>::infinity();
      }
      FindNearest(lo, hi);
      mixed_[part] = 0;
      for (std::size_t t = 0; t < touchedCount_[part]; ++t) {
        const auto v = static_cast<std::size_t>(touched_[lo + t]);
        if (states_[v] == Smooth && !AllWithinAngle(nearest_[v], threshold_)) states_[v] = Mixed;
        mixed_[part] += states_[v] == Mixed;
      }
    });
    // The smooth corners take their vertex's sum.
    RunParts(parts_, faceCount_, [&](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        KFace& face = (*faces_)[i];
        for (int k = 0; k < 3; ++k) {
          const auto v = static_cast<std::size_t>(corners_[3 * i + static_cast<std::size_t>(k)]);
          if (states_[v] == Smooth) face.VertexNormals[k] = sums_[v];
        }
      }
    });
    SmoothMixed();
    RunParts(parts_, vertexCount_, [&](unsigned part, std::size_t lo, std::size_t) {
      for (std::size_t t = 0; t < touchedCount_[part]; ++t)
        states_[static_cast<std::size_t>(touched_[lo + t])] = Untouched;
    });
  }

 private:
  // The face normals, each face on its own, after the renumbering; the
  // corners and normals are also kept side by side for the later passes.
  void FaceNormals(const std::vector<int>* renumbering) {
    RunParts(parts_, faceCount_, [&](unsigned, std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i < end; ++i) {
        KFace& face = (*faces_)[i];
        if (renumbering != nullptr) {
          const std::vector<int>& to = *renumbering;
          face.a = to[static_cast<std::size_t>(face.a)];
          face.b = to[static_cast<std::size_t>(face.b)];
          face.c = to[static_cast<std::size_t>(face.c)];
        }
        const KPoint& pa = vertices_[static_cast<std::size_t>(face.a)].Position;
        const KPoint& pb = vertices_[static_cast<std::size_t>(face.b)].Position;
        const KPoint& pc = vertices_[static_cast<std::size_t>(face.c)].Position;
        KVector u, v, n;
        u.Set(pc, pb);
        v.Set(pa, pb);
        n.Cross(u, v);
        n.Normalize();
        face.FaceNormal = n;
        normals_[i] = n;
        corners_[3 * i] = face.a;
        corners_[3 * i + 1] = face.b;
        corners_[3 * i + 2] = face.c;
      }
    });
  }

  // Each vertex of [lo, hi) the surface touches: listed (from touched_[lo]
  // on), its faces' normals summed in face order. A face that repeats the
  // vertex makes it mixed (the face counts once there).
  void SumFaces(unsigned part, std::size_t lo, std::size_t hi) {
    std::size_t listed = 0;
    for (std::size_t i = 0; i < faceCount_; ++i) {
      const int* corner = corners_.get() + 3 * i;
      const bool repeats =
          corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2];
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<std::size_t>(corner[k]);
        if (v < lo || v >= hi) continue;
        KVector& sum = sums_[v];
        if (states_[v] == Untouched) {
          touched_[lo + listed++] = corner[k];
          states_[v] = Smooth;
          sum = KVector();
        }
        sum += normals_[i];
        if (repeats) states_[v] = Mixed;
      }
    }
    touchedCount_[part] = listed;
  }

  // The least cosine of each smooth vertex's face normals to its unit sum;
  // a normal that is not of unit length (a face too small for its normal
  // to be made so), or that is at more than a right angle, makes it mixed.
  void FindNearest(std::size_t lo, std::size_t hi) {
    for (std::size_t i = 0; i < faceCount_; ++i) {
      const int* corner = corners_.get() + 3 * i;
      const KVector& n = normals_[i];
      const double x = n.x, y = n.y, z = n.z;
      const double length = x * x + y * y + z * z;
      const bool unit = length > 0.99998 && length < 1.00002;
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<std::size_t>(corner[k]);
        if (v < lo || v >= hi || states_[v] != Smooth) continue;
        const KVector& sum = sums_[v];
        const double cosine = x * sum.x + y * sum.y + z * sum.z;
        if (!unit || !(cosine >= 0)) {
          states_[v] = Mixed;
          continue;
        }
        // Kept as a float no larger than the cosine (the rounding to float
        // is within 2^-24 of it).
        nearest_[v] = std::min(nearest_[v], static_cast<float>(cosine * (1 - 1e-7)));
      }
    }
  }

  // The corners of the mixed vertices, one by one (see KVertexSmoothing):
  // each mixed vertex's corners are counted, given their places (the mixed
  // vertices of a part in their listed order, the parts in order) and
  // written there in face order.
  void SmoothMixed() {
    std::size_t anyMixed = 0;
    for (unsigned part = 0; part < parts_; ++part) anyMixed += mixed_[part];
    if (anyMixed == 0) return;
    if (places_.Empty()) {
      places_.Make(3 * largest_);
      ends_.Make(vertexCount_);
    }
    auto scan = [&](std::size_t lo, std::size_t hi, auto&& visit) {
      for (std::size_t i = 0; i < faceCount_; ++i) {
        for (std::size_t k = 0; k < 3; ++k) {
          const auto v = static_cast<std::size_t>(corners_[3 * i + k]);
          if (v >= lo && v < hi && states_[v] == Mixed) visit(v, static_cast<int>(3 * i + k));
        }
      }
    };
    std::size_t totals[MostParts] = {};
    RunParts(parts_, vertexCount_, [&](unsigned part, std::size_t lo, std::size_t hi) {
      for (std::size_t t = 0; t < touchedCount_[part]; ++t)
        ends_[static_cast<std::size_t>(touched_[lo + t])] = 0;
      scan(lo, hi, [&](std::size_t v, int) { ++ends_[v]; });
      for (std::size_t t = 0; t < touchedCount_[part]; ++t) {
        const auto v = static_cast<std::size_t>(touched_[lo + t]);
        if (states_[v] == Mixed) totals[part] += static_cast<std::size_t>(ends_[v]);
      }
    });
    std::size_t starts[MostParts] = {};
    for (unsigned part = 1; part < parts_; ++part)
      starts[part] = starts[part - 1] + totals[part - 1];
    RunParts(parts_, vertexCount_, [&](unsigned part, std::size_t lo, std::size_t hi) {
      // Each mixed vertex's end first stands at its start.
      auto placed = static_cast<int>(starts[part]);
      for (std::size_t t = 0; t < touchedCount_[part]; ++t) {
        const auto v = static_cast<std::size_t>(touched_[lo + t]);
        if (states_[v] != Mixed) continue;
        const int count = ends_[v];
        ends_[v] = placed;
        placed += count;
      }
      scan(lo, hi, [&](std::size_t v, int corner) { places_[ends_[v]++] = corner; });
      KVertexSmoothing smoothing(*faces_, normals_.get(), threshold_);
      const int* from = places_.get() + starts[part];
      for (std::size_t t = 0; t < touchedCount_[part]; ++t) {
        const auto v = static_cast<std::size_t>(touched_[lo + t]);
        if (states_[v] != Mixed) continue;
        const int* to = places_.get() + ends_[v];
        smoothing.Smooth(from, to);
        from = to;
      }
    });
  }

  const std::vector<KVertex>& vertices_;
  const std::size_t vertexCount_;
  const std::size_t largest_;
  Room<unsigned char> states_;
  // Per touched vertex: its faces' normals summed in face order, then made
  // unit length; the least cosine of its faces' normals to that (a float
  // rounded down); for a mixed vertex, the end of its corners' places.
  Room<KVector> sums_;
  Room<float> nearest_;
  Room<int> ends_;
  // Each part's touched vertices, from the start of its vertex range on.
  Room<int> touched_;
  Room<int> corners_;
  Room<KVector> normals_;
  // The corners of the mixed vertices, made when a surface has one.
  Room<int> places_;

  std::vector<KFace>* faces_ = nullptr;
  std::size_t faceCount_ = 0;
  float threshold_ = 0;
  unsigned parts_ = 1;
  std::size_t touchedCount_[MostParts] = {};
  std::size_t mixed_[MostParts] = {};
};

}  // namespace

void KVertexNormals::Compute(const std::vector<KVertex>& vertices,
                             const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces,
                             const std::vector<int>* renumbering) {
  std::size_t largest = 0;
  for (const auto& surface : surfaces) largest = std::max(largest, surface->Faces.size());
  SurfaceNormals normals(vertices, largest);
  for (const auto& surface : surfaces) normals.Compute(*surface, renumbering);
}
