#pragma once

#include <vector>

// What is selected in a scene: nothing, one object of any kind (the single
// selection), or two or more instances and groups in the order they were
// selected (the multi-selection); never both. It holds ids only: which ids
// may be selected is the scene's to decide.
class KSceneSelection {
 public:
  KSceneSelection() = default;
  KSceneSelection(bool single, unsigned id, bool multi, std::vector<unsigned> ids);

  bool HasSingle() const { return single_; }
  // The single selection's id; 0 for none.
  unsigned GetId() const { return id_; }
  bool HasMulti() const { return multi_; }
  // The multi-selection's ids in selection order; empty for none.
  const std::vector<unsigned>& GetIds() const { return ids_; }
  // Nothing selected, no id left over either.
  bool IsEmpty() const { return !single_ && !multi_ && id_ == 0; }
  // The single selection's id, or one of the multi-selection's.
  bool Contains(unsigned id) const;

  // The object of the id alone (single when the id is not 0), or nothing.
  void SelectSingle(unsigned id);
  // A multi-selection of the single selection and the id.
  void StartMulti(unsigned id);
  // Appends the id to the multi-selection; false when it is in it already.
  bool AddToMulti(unsigned id);
  // Takes the id out of the multi-selection; one id left becomes the single
  // selection. False when the id is not in it.
  bool RemoveFromMulti(unsigned id);

  void Swap(KSceneSelection& other);

 private:
  bool single_ = false;
  unsigned id_ = 0;
  bool multi_ = false;
  std::vector<unsigned> ids_;
};
