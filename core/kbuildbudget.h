#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "core/kmemoryroom.h"

// What one document (or one import) may build: vertices and faces over all
// its meshes. A budget is put in force for the builds of the current thread
// by a KBuildBudget::Scope; the meshes charge the room they ask for before
// they allocate it (KGeometryResource::CreateVertices, ReserveVertices,
// KGeometrySurface::CreateFaces, ReserveFaces), and a request that would
// take the total past the budget is refused, as is every request after it,
// so a document that asks for too much stops within the budget's time and
// memory. Outside a scope nothing is charged.
//
// The budget of a document or an import follows from what the machine can
// hold: ForMachine gives one of the memory this process may still take
// (KMemoryRoom), each vertex and face costing what the editor holds for it
// once it is built, drawn and saved. So whatever the editor can make by
// editing on a machine, it can open again there. The room is read when it
// is first needed (MaxBytes, or a charge that takes the builds past
// SmallBuildBytes): reading it takes several times as long as a small
// model's whole import, and a build that small is refused only by memory
// that really runs out. Tests and fuzz targets give small budgets of
// counts of their own.
//
// A probing budget refuses every request but adds it up: a build under it
// stops at its first request and makes nothing, so a reader can learn what
// a document's creators will ask for before it builds any of them.
class KBuildBudget {
 public:
  static constexpr std::int64_t Unlimited = std::numeric_limits<std::int64_t>::max();
  // What the editor holds for a vertex and a face once they are built,
  // drawn and saved: a face's record (92 bytes with its corner normals and
  // coordinates), the three corners of a view's buffer (96) and the
  // driver's copy of them (96) and its 43 bytes in a document being saved;
  // a vertex's record (24), its 12 bytes saved and the weld's and the
  // normals' work tables, rounded up.
  static constexpr std::int64_t VertexBytes = 96;
  static constexpr std::int64_t FaceBytes = 320;
  // Of the memory left, this share may go to the meshes; the rest stays
  // for what a document holds besides them (undo, pictures, the views).
  static constexpr int ShareOfRoomPercent = 75;
  // What a machine's budget lets the builds take before it reads the room.
  static constexpr std::int64_t SmallBuildBytes = std::int64_t{1} << 20;

  // A budget of counts alone (and of no more bytes than maxBytes).
  explicit KBuildBudget(std::int64_t vertices, std::int64_t faces,
                        std::int64_t maxBytes = Unlimited)
      : maxVertices_(vertices), maxFaces_(faces), maxBytes_(maxBytes) {}
  // The budget of the memory this process may take, read when first
  // needed.
  static KBuildBudget ForMachine();
  // A budget of counts of its own and of the memory this process may take,
  // read now.
  static KBuildBudget ForMachine(std::int64_t vertices, std::int64_t faces);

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
  // it past its limits (or an earlier one did), and always while probing.
  static bool ChargeCurrent(std::int64_t vertices, std::int64_t faces);

  bool Charge(std::int64_t vertices, std::int64_t faces);
  // Probing: every request is added up and refused; Exceeded stays false.
  void SetProbing(bool probing) { probing_ = probing; }
  bool Probing() const { return probing_; }
  // Adds what a build will ask for without refusing it (a stored mesh's
  // counts, read from its record while probing).
  void Add(std::int64_t vertices, std::int64_t faces);
  bool Exceeded() const { return exceeded_; }
  // Whether what was asked for so far passes the limits.
  bool OverLimits() const;
  // What the builds asked for so far (with the refused request).
  std::int64_t Vertices() const { return vertices_; }
  std::int64_t Faces() const { return faces_; }
  std::int64_t Bytes() const { return Cost(vertices_, faces_); }
  std::int64_t MaxVertices() const { return maxVertices_; }
  std::int64_t MaxFaces() const { return maxFaces_; }
  std::int64_t MaxBytes() const;
  // What bounds the memory of a machine's budget (once read); Unknown for a
  // budget of counts and bytes given.
  const KMemoryRoom::Bound& Room() const { return room_; }
  // "it would build N faces (at most M)" or the same of vertices, M being
  // what the limits leave for them beside the others; when the memory
  // leaves room for none, "it would build N faces, which take X with
  // their vertices, and Y is left" with the room the memory leaves. Empty
  // while within the limits.
  std::string Refusal() const;

  static std::int64_t Cost(std::int64_t vertices, std::int64_t faces);

 private:
  std::int64_t maxVertices_;
  std::int64_t maxFaces_;
  // The machine's room waits to be read into maxBytes_ (ForMachine).
  mutable bool roomUnread_ = false;
  mutable std::int64_t maxBytes_;
  mutable KMemoryRoom::Bound room_;
  std::int64_t vertices_ = 0;
  std::int64_t faces_ = 0;
  bool exceeded_ = false;
  bool probing_ = false;
};
