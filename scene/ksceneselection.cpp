/*
 * Moves a selection between nothing, one object and several, rewriting flags, single id and id
 * list together so that no part of the former state is left behind.
 */
#include "scene/ksceneselection.h"

#include <algorithm>
#include <utility>

// Takes the parts as they are; keeping single and multi exclusive is up to the caller.
KSceneSelection::KSceneSelection(bool single, unsigned id, bool multi, std::vector<unsigned> ids)
    : single_(single), id_(id), multi_(multi), ids_(std::move(ids)) {}

bool KSceneSelection::Contains(unsigned id) const {
  if (single_) return id == id_;
  return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

void KSceneSelection::SelectSingle(unsigned id) {
  multi_ = false;
  ids_.clear();
  single_ = id != 0;
  id_ = id;
}

void KSceneSelection::StartMulti(unsigned id) {
  multi_ = true;
  // Needs a single selection, and reads id_ before it is zeroed below: with 5 selected,
  // StartMulti(9) gives {5, 9}.
  ids_ = {id_, id};
  single_ = false;
  id_ = 0;
}

bool KSceneSelection::AddToMulti(unsigned id) {
  if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return false;
  ids_.push_back(id);
  return true;
}

bool KSceneSelection::RemoveFromMulti(unsigned id) {
  auto it = std::find(ids_.begin(), ids_.end(), id);
  if (it == ids_.end()) return false;
  ids_.erase(it);
  // Removing 5 from {5, 9} leaves 9, which must be copied before the list is cleared.
  if (ids_.size() == 1) {
    single_ = true;
    id_ = ids_.front();
    ids_.clear();
    multi_ = false;
  }
  return true;
}

void KSceneSelection::Swap(KSceneSelection& other) {
  std::swap(single_, other.single_);
  std::swap(id_, other.id_);
  std::swap(multi_, other.multi_);
  std::swap(ids_, other.ids_);
}
