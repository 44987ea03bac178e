#include "core/kbuildbudget.h"

#include <algorithm>

namespace {

thread_local KBuildBudget* current = nullptr;

// a + b, held at the largest value instead of overflowing (both are at
// least 0).
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  return a > KBuildBudget::Unlimited - b ? KBuildBudget::Unlimited : a + b;
}

std::int64_t SaturatingTimes(std::int64_t count, std::int64_t bytes) {
  return count > KBuildBudget::Unlimited / bytes ? KBuildBudget::Unlimited : count * bytes;
}

}  // namespace

KBuildBudget KBuildBudget::ForMachine() {
  KBuildBudget budget(Unlimited, Unlimited);
  budget.roomUnread_ = true;
  return budget;
}

KBuildBudget KBuildBudget::ForMachine(std::int64_t vertices, std::int64_t faces) {
  KBuildBudget budget(vertices, faces);
  budget.roomUnread_ = true;
  budget.MaxBytes();
  return budget;
}

std::int64_t KBuildBudget::MaxBytes() const {
  if (roomUnread_) {
    roomUnread_ = false;
    room_ = KMemoryRoom::Tightest();
    maxBytes_ = room_.room / 100 * ShareOfRoomPercent;
  }
  return maxBytes_;
}

KBuildBudget::Scope::Scope(KBuildBudget* budget) : previous_(current) { current = budget; }

KBuildBudget::Scope::~Scope() { current = previous_; }

KBuildBudget* KBuildBudget::Current() { return current; }

bool KBuildBudget::ChargeCurrent(std::int64_t vertices, std::int64_t faces) {
  return current == nullptr || current->Charge(vertices, faces);
}

std::int64_t KBuildBudget::Cost(std::int64_t vertices, std::int64_t faces) {
  return SaturatingAdd(SaturatingTimes(std::max<std::int64_t>(vertices, 0), VertexBytes),
                       SaturatingTimes(std::max<std::int64_t>(faces, 0), FaceBytes));
}

void KBuildBudget::Add(std::int64_t vertices, std::int64_t faces) {
  vertices_ = SaturatingAdd(vertices_, std::max<std::int64_t>(vertices, 0));
  faces_ = SaturatingAdd(faces_, std::max<std::int64_t>(faces, 0));
}

bool KBuildBudget::OverLimits() const {
  if (vertices_ > maxVertices_ || faces_ > maxFaces_) return true;
  const std::int64_t bytes = Bytes();
  return (!roomUnread_ || bytes > SmallBuildBytes) && bytes > MaxBytes();
}

bool KBuildBudget::Charge(std::int64_t vertices, std::int64_t faces) {
  if (exceeded_) return false;
  Add(vertices, faces);
  if (probing_) return false;
  if (OverLimits()) exceeded_ = true;
  return !exceeded_;
}

std::string KBuildBudget::Refusal() const {
  if (!OverLimits()) return std::string();
  // Whichever the limits hold tighter: a count past its own limit, else the
  // one that takes the larger part of the bytes. Its "at most" is what the
  // bytes leave it beside the other.
  const std::int64_t vertexBytes = SaturatingTimes(vertices_, VertexBytes);
  const std::int64_t faceBytes = SaturatingTimes(faces_, FaceBytes);
  const bool faces = faces_ > maxFaces_ || (vertices_ <= maxVertices_ && faceBytes >= vertexBytes);
  const std::int64_t counted = faces ? maxFaces_ : maxVertices_;
  std::int64_t most = counted;
  if (MaxBytes() != Unlimited) {
    const std::int64_t left =
        std::max<std::int64_t>(0, MaxBytes() - (faces ? vertexBytes : faceBytes));
    most = std::min(most, left / (faces ? FaceBytes : VertexBytes));
  }
  const std::string built = "it would build " + std::to_string(faces ? faces_ : vertices_) +
                            (faces ? " faces" : " vertices");
  // Memory that holds none of them has no "at most" to give: what they
  // take and what is left say it.
  if (most == 0 && counted > 0)
    return built + ", which take " + KMemoryRoom::SizeText(Bytes()) +
           (faces ? " with their vertices, and " : " with their faces, and ") +
           KMemoryRoom::SizeText(room_.kind == KMemoryRoom::Kind::Unknown ? MaxBytes()
                                                                          : room_.room) +
           " is left";
  return built + " (at most " + std::to_string(most) + ")";
}
