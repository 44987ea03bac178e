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
#include "core/kprogress.h"
#include "mesh/kgeometrysurface.h"

namespace {

// Work of at least this many items is shared out between threads, at most
// MostParts of them: a vertex takes about a tenth of a microsecond to
// smooth, and starting the threads up to a millisecond on a busy machine,
// so that fewer items are done sooner on one thread.
constexpr std::size_t Large = std::size_t{1} << 16;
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
// whose thread cannot be started run here. A part that fails (memory that
// runs out) lets the others end, and the failure of the first part that
// failed is then thrown here, on the caller's thread.
template <class Work>
void RunParts(unsigned parts, std::size_t count, Work&& work) {
  parts = std::clamp(parts, 1u, MostParts);
  std::exception_ptr failures[MostParts];
  auto run = [&](unsigned part) {
    try {
      work(part, PartStart(count, part, parts), PartStart(count, part + 1, parts));
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> helpers;
  unsigned started = 1;
  if (parts > 1) {
    try {
      helpers.reserve(parts - 1);
      for (; started < parts; ++started) helpers.emplace_back([&run, started] { run(started); });
    } catch (const std::exception&) {
      // This part and those after it run here.
    }
  }
  run(0);
  for (std::thread& helper : helpers) helper.join();
  for (unsigned part = started; part < parts; ++part) run(part);
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

// The chain of corners at a vertex is kept in the corners' own normals until
// they are made: the next corner's number (none: -1) in the bits of the
// normal's x. A vertex's smoothing reads its whole chain before it writes a
// normal, and each corner is in one chain, so no chain is read after its
// bits were overwritten, and the chains take no room of their own and are
// read from the faces the smoothing reads anyway.
int NextCorner(const std::vector<KFace>& faces, int corner) {
  const auto at = static_cast<unsigned>(corner);
  int next = 0;
  std::memcpy(&next, &faces[at / 3u].VertexNormals[at % 3u].x, sizeof next);
  return next;
}

void SetNextCorner(KFace& face, int k, int next) {
  std::memcpy(&face.VertexNormals[k].x, &next, sizeof next);
}

// Work is told as progress (KProgress) and can be cancelled every Round
// items: some milliseconds of work.
constexpr std::size_t Round = std::size_t{1} << 16;
// The rounds of the passes shared out between threads are larger, so that
// starting the threads stays small beside each round's work.
constexpr std::size_t ParallelRound = std::size_t{1} << 18;

// After `done` of `count` items of a pass that goes from `from` to `to` of
// the part in force: the progress, told every Round items; false once the
// user cancels.
bool Told(double from, double to, std::size_t done, std::size_t count) {
  if (done % Round != 0 && done != count) return true;
  return KProgress::Step(from +
                         (to - from) * static_cast<double>(done) / static_cast<double>(count));
}

// Runs work(begin, end) over [0, count) in rounds of `size` items (a
// multiple of Round; from the last round to the first when `lastFirst`),
// each round shared out between
// threads as RunParts does, and tells the progress after each. False, the
// rest not done, once the user cancels.
template <class Work>
bool RunRounds(std::size_t count, std::size_t size, double from, double to, bool lastFirst,
               Work&& work) {
  const std::size_t rounds = (count + size - 1) / size;
  for (std::size_t r = 0; r < rounds; ++r) {
    const std::size_t round = lastFirst ? rounds - 1 - r : r;
    const std::size_t begin = round * size;
    const std::size_t end = std::min(count, begin + size);
    RunParts(PartsFor(count), end - begin,
             [&](unsigned, std::size_t b, std::size_t e) { work(begin + b, begin + e); });
    if (!Told(from, to, std::min(count, (r + 1) * size), count)) return false;
  }
  return true;
}

// The smooth normals of the corners at one vertex, from its corners in
// face order (then corners a, b, c): corner t sums, in that order, the
// normal of its own face at that face's first place there and the normals
// of the other faces within the smooth angle of its own; the sum is then
// made unit length.
//
// Where no face repeats the vertex and the faces' normals lie so closely
// around their sum's direction that every two are within the angle by far
// more than the rounding of the test, every corner sums every face: the sum
// is made once. Otherwise corners that sum the same places still get one
// sum: the places a corner sums are a mask over the vertex's corners, and a
// corner whose mask an earlier corner had takes that corner's normal (up
// to MaskedCorners corners; a vertex with more sums every corner on its
// own). The pair tests are made without branches (which faces lie within
// the angle is too mixed to predict).
class KVertexSmoothing {
 public:
  static constexpr std::size_t MaskedCorners = 64;

  KVertexSmoothing(std::vector<KFace>& faces, float threshold)
      : faces_(faces), threshold_(threshold) {}

  // The normals of the corners of one vertex, written into their faces: a
  // chain of corners (corner 3 * face + k) in face order from head on, each
  // corner's next kept in its normal (NextCorner).
  void Smooth(int head) {
    count_ = 0;
    bool repeats = false;
    for (int at = head; at >= 0; at = NextCorner(faces_, at)) {
      if (count_ == places_.size()) places_.emplace_back();
      Place& place = places_[count_];
      const auto corner = static_cast<unsigned>(at);
      place.face = corner / 3u;
      place.corner = corner % 3u;
      place.normal = faces_[place.face].FaceNormal;
      place.x = place.normal.x;
      place.y = place.normal.y;
      place.z = place.normal.z;
      // A face that repeats the vertex has its places side by side.
      place.first = count_ == 0 || places_[count_ - 1].face != place.face;
      repeats = repeats || !place.first;
      ++count_;
    }
    if (count_ == 0) return;
    if (count_ > MaskedCorners) {
      SmoothEach();
      return;
    }
    // The first corner's places; every corner can sum every face only when
    // the first does.
    std::uint64_t masks[MaskedCorners];
    masks[0] = std::uint64_t{places_[0].first};
    for (std::size_t s = 1; s < count_; ++s) masks[0] |= std::uint64_t{Sums(0, s)} << s;
    const std::uint64_t all =
        count_ == MaskedCorners ? ~std::uint64_t{0} : (std::uint64_t{1} << count_) - 1;
    if (!repeats && masks[0] == all && SumsAll()) {
      SmoothAll();
      return;
    }
    // The other corners' places; the dot of two faces' normals is the same
    // either way round, so each pair is tested once.
    for (std::size_t t = 1; t < count_; ++t) {
      const bool first = places_[t].face == places_[0].face || ((masks[0] >> t) & 1) != 0;
      masks[t] = std::uint64_t{first} | (std::uint64_t{places_[t].first} << t);
    }
    for (std::size_t t = 1; t < count_; ++t) {
      for (std::size_t s = 1; s < t; ++s) {
        const bool within = Within(t, s);
        const bool same = places_[t].face == places_[s].face;
        masks[t] |= std::uint64_t{same ? places_[s].first : within} << s;
        masks[s] |= std::uint64_t{same ? places_[t].first : within} << t;
      }
    }
    SmoothMasked(masks);
  }

 private:
  struct Place {
    double x, y, z;  // the face's normal, as KVector::Dot reads it
    KVector normal;
    unsigned face;
    unsigned corner;
    bool first;  // the face's first place at the vertex
  };

  KVector& Target(std::size_t t) const {
    return faces_[places_[t].face].VertexNormals[places_[t].corner];
  }
  // Whether the faces of places t and s are within the angle
  // (KVector::Dot of their normals).
  bool Within(std::size_t t, std::size_t s) const {
    const Place& a = places_[t];
    const Place& b = places_[s];
    return static_cast<float>(a.x * b.x + a.y * b.y + a.z * b.z) > threshold_;
  }
  // Whether corner t sums place s: its own face at its first place, another
  // face within the angle.
  bool Sums(std::size_t t, std::size_t s) const {
    const bool within = Within(t, s);
    return places_[t].face == places_[s].face ? places_[s].first : within;
  }

  // Whether every two of the faces' normals are within the angle, from the
  // least cosine of a normal to their sum's direction: unit normals at
  // angles of at most b from one direction are at most 2 b apart, so the
  // cosine between them is at least 2 cos(b)^2 - 1. Room is left for the
  // lengths of the normals (a normal whose square is not within 2e-5 of 1,
  // of a face too small for its normal to be made so, ends the test) and
  // for the rounding of the test (KVector::Dot rounded to float).
  bool SumsAll() {
    sum_ = KVector();
    for (std::size_t s = 0; s < count_; ++s) sum_ += places_[s].normal;
    if (count_ < 2) return true;
    const double sx = sum_.x, sy = sum_.y, sz = sum_.z;
    double nearest = std::numeric_limits<double>::infinity();
    for (std::size_t s = 0; s < count_; ++s) {
      const double x = places_[s].x, y = places_[s].y, z = places_[s].z;
      const double length = x * x + y * y + z * z;
      if (!(length > 0.99998 && length < 1.00002)) return false;
      nearest = std::min(nearest, x * sx + y * sy + z * sz);
    }
    const double reach = std::sqrt(sx * sx + sy * sy + sz * sz);
    if (!(nearest >= 0 && reach > 0)) return false;
    const double cosine = nearest / (reach * 1.00001);
    const double apart = 2 * cosine * cosine - 1;
    const double least = apart * (apart >= 0 ? 0.99998 : 1.00002);
    return least - 1e-6 > threshold_;
  }

  // Every corner takes the sum of every face (made by SumsAll, in order).
  void SmoothAll() {
    KVector normal = sum_;
    normal.Normalize();
    for (std::size_t t = 0; t < count_; ++t) Target(t) = normal;
  }

  // Each corner with the mask of the places it sums.
  void SmoothMasked(const std::uint64_t* masks) {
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
        if (Sums(t, s)) sum += places_[s].normal;
      }
      sum.Normalize();
      Target(t) = sum;
    }
  }

  std::vector<KFace>& faces_;
  float threshold_;
  std::size_t count_ = 0;
  std::vector<Place> places_;
  KVector sum_;
};

// Fresh room for count items of T (a type of plain values), offered large
// pages and mapped in at once (a fresh page costs more to fault in than the
// work done on it); not cleared.
template <class T>
class Room {
 public:
  explicit Room(std::size_t count) {
    bytes_ = std::make_unique_for_overwrite<std::byte[]>(count * sizeof(T));
    AdviseLargePages(bytes_.get(), count * sizeof(T));
    PrefaultPages(bytes_.get(), count * sizeof(T));
  }
  T* get() const { return reinterpret_cast<T*>(bytes_.get()); }
  T& operator[](std::size_t i) const { return get()[i]; }

 private:
  std::unique_ptr<std::byte[]> bytes_;
};

// The passes over one surface, with the scratch of the whole mesh: the face
// normals; then the chain of corners of each vertex the surface touches, in
// face order, kept in the corners' normals (NextCorner), the vertices listed
// as they are first met; then each vertex's corners together
// (KVertexSmoothing), vertex by vertex. Only the vertices a surface touches
// are visited, so many surfaces over one large vertex array cost no more
// than one.
class SurfaceNormals {
 public:
  explicit SurfaceNormals(const std::vector<KVertex>& vertices)
      : vertices_(vertices),
        vertexCount_(vertices.size()),
        first_(vertexCount_),
        touched_(vertexCount_),
        used_(vertexCount_) {
    std::fill_n(first_.get(), vertexCount_, -1);
    std::fill_n(used_.get(), vertexCount_, false);
  }

  // The number of vertices that the faces of the surfaces so far use.
  std::size_t UsedCount() const { return usedCount_; }

  // False, the surface half done, once the user cancels: the corners'
  // normals are then zero (none holds what is left of a chain).
  bool Compute(KGeometrySurface& surface, const std::vector<int>* renumbering) {
    std::vector<KFace>& faces = surface.Faces;
    auto cancelled = [&] {
      for (KFace& face : faces)
        for (KVector& normal : face.VertexNormals) normal = KVector();
      return false;
    };
    const float threshold =
        static_cast<float>(std::cos(static_cast<double>(surface.SmoothAngle) * 3.1415 / 180.0));
    // Each vertex's chain of corners, built last face first so that it runs
    // in face order; the vertices listed as they are met. A surface too
    // small to share its faces between threads makes its face normals in
    // the same pass.
    std::size_t touchedCount = 0;
    auto chain = [&](std::size_t i) {
      const KFace& face = faces[i];
      const int corners[3] = {face.a, face.b, face.c};
      for (int k = 2; k >= 0; --k) {
        const auto v = static_cast<std::size_t>(corners[k]);
        if (first_[v] < 0) {
          touched_[touchedCount++] = corners[k];
          usedCount_ += !used_[v];
          used_[v] = true;
        }
        const int corner = static_cast<int>(3 * i) + k;
        SetNextCorner(faces[i], k, first_[v]);
        first_[v] = corner;
      }
    };
    // The passes tell their progress in shares of the surface's part: the
    // face normals with the chains to a half, then the vertices.
    const std::size_t n = faces.size();
    if (PartsFor(n) == 1) {
      for (std::size_t i = n; i-- > 0;) {
        FaceNormal(faces[i], renumbering);
        chain(i);
        if (!Told(0.0, 0.5, n - i, n)) return cancelled();
      }
    } else {
      if (!RunRounds(n, ParallelRound, 0.0, 0.3, false, [&](std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) FaceNormal(faces[i], renumbering);
          }))
        return false;
      for (std::size_t i = n; i-- > 0;) {
        chain(i);
        if (!Told(0.3, 0.5, n - i, n)) return cancelled();
      }
    }
    // Then each vertex on its own, those of the first faces first: the
    // chains' pass ended there, and what it left in the cache is used
    // before it goes.
    const bool smoothed = RunRounds(
        touchedCount, ParallelRound, 0.5, 1.0, true, [&](std::size_t begin, std::size_t end) {
          KVertexSmoothing smoothing(faces, threshold);
          for (std::size_t t = end; t-- > begin;)
            smoothing.Smooth(first_[static_cast<std::size_t>(touched_[t])]);
        });
    for (std::size_t t = 0; t < touchedCount; ++t)
      first_[static_cast<std::size_t>(touched_[t])] = -1;
    return smoothed || cancelled();
  }

 private:
  // A face's normal, after the renumbering of its corners.
  void FaceNormal(KFace& face, const std::vector<int>* renumbering) const {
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
  }

  const std::vector<KVertex>& vertices_;
  const std::size_t vertexCount_;
  // Per vertex: the first corner of its chain (none: -1, outside a
  // surface's passes always).
  Room<int> first_;
  // The vertices the surface touches, as met.
  Room<int> touched_;
  // Per vertex: whether a face of the surfaces so far uses it.
  Room<bool> used_;
  std::size_t usedCount_ = 0;
};

}  // namespace

std::size_t KVertexNormals::Compute(const std::vector<KVertex>& vertices,
                                    const std::vector<std::unique_ptr<KGeometrySurface>>& surfaces,
                                    const std::vector<int>* renumbering) {
  SurfaceNormals normals(vertices);
  // Each surface's part of the progress is its share of the faces.
  std::size_t faces = 0;
  for (const auto& surface : surfaces) faces += surface->Faces.size();
  std::size_t done = 0;
  for (const auto& surface : surfaces) {
    const std::size_t own = surface->Faces.size();
    KProgress::Part part(
        faces == 0 ? 0.0 : static_cast<double>(done) / static_cast<double>(faces),
        faces == 0 ? 1.0 : static_cast<double>(done + own) / static_cast<double>(faces));
    if (!normals.Compute(*surface, renumbering)) break;
    done += own;
  }
  return normals.UsedCount();
}
