#pragma once

#include <cstdint>
#include <string>

// What one document (or one import) may build: vertices and faces over all
// its meshes. A budget is put in force for the builds of the current thread
// by a KBuildBudget::Scope; the meshes charge the room they ask for before
// they allocate it (KGeometryResource::CreateVertices, ReserveVertices,
// KGeometrySurface::CreateFaces, ReserveFaces), and a request that would
// take the total past the budget is refused, as is every request after it,
// so a document that asks for too much stops within the budget's time and
// memory. Outside a scope nothing is charged.
//
// The budget of a document follows from what the views and the player can
// still show: the player draws a scene of 50,000 triangles at about 30
// frames a second, so a million faces (twenty times that) is about the
// most that still moves at all there; the editor's views draw at a similar
// pace. A million faces and a million vertices take about 100 MB in the
// editor's mesh and a few seconds to build.
class KBuildBudget {
 public:
  static constexpr std::int64_t DocumentVertices = 1000000;
  static constexpr std::int64_t DocumentFaces = 1000000;

  explicit KBuildBudget(std::int64_t vertices = DocumentVertices,
                        std::int64_t faces = DocumentFaces)
      : maxVertices_(vertices), maxFaces_(faces) {}

  // Puts the budget in force for this thread until the scope goes (the
  // one in force before comes back then); a null budget suspends the one in
  // force, for builds that are not the document's own.
  class Scope {
   public:
    explicit Scope(KBuildBudget* budget);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    KBuildBudget* previous_;
  };

  // The budget in force on this thread, or null.
  static KBuildBudget* Current();
  // Charges the budget in force, if any: false when the request would take
  // it past its limits (or an earlier one did).
  static bool ChargeCurrent(std::int64_t vertices, std::int64_t faces);

  bool Charge(std::int64_t vertices, std::int64_t faces);
  bool Exceeded() const { return exceeded_; }
  // What the builds asked for so far (with the refused request).
  std::int64_t Vertices() const { return vertices_; }
  std::int64_t Faces() const { return faces_; }
  std::int64_t MaxVertices() const { return maxVertices_; }
  std::int64_t MaxFaces() const { return maxFaces_; }
  // "it would build N faces (at most M)" or the same of vertices; empty
  // while the budget holds.
  std::string Refusal() const;

 private:
  std::int64_t maxVertices_;
  std::int64_t maxFaces_;
  std::int64_t vertices_ = 0;
  std::int64_t faces_ = 0;
  bool exceeded_ = false;
};
