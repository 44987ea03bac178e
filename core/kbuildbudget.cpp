#include "core/kbuildbudget.h"

namespace {

thread_local KBuildBudget* current = nullptr;

}  // namespace

KBuildBudget::Scope::Scope(KBuildBudget* budget) : previous_(current) { current = budget; }

KBuildBudget::Scope::~Scope() { current = previous_; }

KBuildBudget* KBuildBudget::Current() { return current; }

bool KBuildBudget::ChargeCurrent(std::int64_t vertices, std::int64_t faces) {
  return current == nullptr || current->Charge(vertices, faces);
}

bool KBuildBudget::Charge(std::int64_t vertices, std::int64_t faces) {
  if (exceeded_) return false;
  vertices_ += vertices;
  faces_ += faces;
  if (vertices_ > maxVertices_ || faces_ > maxFaces_) exceeded_ = true;
  return !exceeded_;
}

std::string KBuildBudget::Refusal() const {
  if (!exceeded_) return std::string();
  if (faces_ > maxFaces_)
    return "it would build " + std::to_string(faces_) + " faces (at most " +
           std::to_string(maxFaces_) + ")";
  return "it would build " + std::to_string(vertices_) + " vertices (at most " +
         std::to_string(maxVertices_) + ")";
}
