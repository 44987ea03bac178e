#pragma once

// Helpers of the profile tests: the whole visible state of a profile, a
// question handler that answers from a script, and an editor that counts
// what the profile tells it.

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/kmessages.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2editor.h"
#include "primitives/kshape2layer.h"

// Flags, point order, positions and selection of every layer. The start
// positions are left out: they are the scratch of a drag.
struct Shape2State {
  bool endAtLast = true;
  bool closed = false;
  std::vector<std::vector<std::tuple<int, int, bool>>> layers;

  bool operator==(const Shape2State&) const = default;
};

inline Shape2State StateOf(const KShape2& shape) {
  Shape2State state;
  state.endAtLast = shape.Flags.EndAtLast;
  state.closed = shape.Flags.Closed;
  for (const std::unique_ptr<KShape2Layer>& layer : shape.Layers) {
    auto& points = state.layers.emplace_back();
    for (const KShape2Point& point : layer->Points)
      points.emplace_back(point.Position.x, point.Position.y, point.Selected);
  }
  return state;
}

inline std::ostream& operator<<(std::ostream& out, const Shape2State& state) {
  out << (state.closed ? "closed" : "open") << (state.endAtLast ? " end-at-last" : " end-at-first");
  for (const auto& layer : state.layers) {
    out << " [";
    for (const auto& [x, y, selected] : layer)
      out << " (" << x << "," << y << (selected ? ",s" : "") << ")";
    out << " ]";
  }
  return out;
}

// The positions of the first layer, in order.
inline std::vector<KPoint2> Positions(const KShape2& shape, size_t layer = 0) {
  std::vector<KPoint2> result;
  for (const KShape2Point& point : shape.Layers[layer]->Points) result.push_back(point.Position);
  return result;
}

// Answers the questions of the model from a script (No once it runs out)
// and keeps the texts asked.
class ScriptedQuestions {
 public:
  explicit ScriptedQuestions(std::initializer_list<bool> answers = {}) : answers_(answers) {
    SetQuestionHandler([this](const std::string& text, void*) {
      asked.push_back(text);
      if (answers_.empty()) return false;
      const bool answer = answers_.front();
      answers_.pop_front();
      return answer;
    });
  }
  ~ScriptedQuestions() { SetQuestionHandler(nullptr); }
  ScriptedQuestions(const ScriptedQuestions&) = delete;
  ScriptedQuestions& operator=(const ScriptedQuestions&) = delete;

  void Answer(std::initializer_list<bool> answers) { answers_.insert(answers_.end(), answers); }

  std::vector<std::string> asked;

 private:
  std::deque<bool> answers_;
};

class CountingEditor : public KShape2Editor {
 public:
  void ShapeChanged(KShape2*, int flags) override {
    ++calls;
    allFlags |= flags;
    lastFlags = flags;
  }
  int calls = 0;
  int allFlags = 0;
  int lastFlags = 0;
};

inline void AddPoints(KShape2& shape, std::initializer_list<KPoint2> points) {
  for (const KPoint2& p : points) shape.AddPoint(p);
}

inline void Select(KShape2& shape, std::initializer_list<int> indices, size_t layer = 0) {
  auto& points = shape.Layers[layer]->Points;
  for (KShape2Point& point : points) point.Selected = false;
  for (int i : indices) points[static_cast<size_t>(i)].Selected = true;
  shape.UpdateSelectionBox();
}
