#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "ui/pages/ktilingrules.h"

// How the randomiser draws a parameter's new value (KTilingRules).
enum class KRandomDraw { Scale, Step, Choice };

// One parameter the randomiser may change, with the caption and control name
// of its check box: its draw, how to read it from the creator and how to set
// it (commit false; the creator clamps).
template <class TCreator>
struct KRandomRow {
  const char* caption;
  const char* controlName;
  KRandomDraw draw;
  double (*get)(const TCreator& creator);
  void (*set)(TCreator& creator, double value);
};

// Non-negative pseudo-random integers; the pages use a generator of their
// own, the tests hand in a fixed sequence.
using KRandomSource = std::function<unsigned()>;

// "Random" and "Slight random" of the tiled pages: every checked parameter,
// in row order, gets a value drawn from its current one, all inside one
// BeginUpdate / EndUpdate of the creator, so that the mesh is rebuilt once
// and the whole draw is one undo step (none when nothing was checked).
class KTilingRandomizer {
 public:
  // A generator seeded from the system's entropy, giving 0 .. 2^31 - 1.
  static KRandomSource MakeDefaultSource();

  // checked[i] tells whether rows[i] is drawn; returns how many were.
  template <class TCreator>
  static int Randomize(TCreator& creator, std::span<const KRandomRow<TCreator>> rows,
                       std::span<const bool> checked, int range, int percent,
                       const KRandomSource& source) {
    creator.BeginUpdate();
    int count = 0;
    for (std::size_t i = 0; i < rows.size() && i < checked.size(); ++i) {
      if (!checked[i]) continue;
      const KRandomRow<TCreator>& row = rows[i];
      const unsigned r = source();
      const double current = row.get(creator);
      double next = current;
      switch (row.draw) {
        case KRandomDraw::Scale:
          next = KTilingRules::ScaleDraw(static_cast<float>(current), r, percent);
          break;
        case KRandomDraw::Step:
          next = KTilingRules::StepDraw(static_cast<int>(current), r, range);
          break;
        case KRandomDraw::Choice:
          next = KTilingRules::ChoiceDraw(r);
          break;
      }
      row.set(creator, next);
      ++count;
    }
    creator.EndUpdate(count != 0);
    return count;
  }
};
