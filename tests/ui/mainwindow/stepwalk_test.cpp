// Seeded random walks of edits through the main window, checked at every
// step: the numerical transform pop-up (absolute and offset, with and
// without auto key), entries on the shown property page (typed values and
// spin steps), the key clipboards, set key, frame changes, selection and
// tool changes, with undos and redos between. Every edit that records a
// step keeps the document as it stands after it; after an undo the
// document must be the one recorded before that step, after a redo the one
// after it.
//
// OMBRISK_STEPWALK_SEEDS=<first>:<count> runs other seeds (the test run
// takes 2000 from 1); OMBRISK_STEPWALK_STEPS the edits of a walk (20).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mainwindowfixture.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "support/stepdocuments.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kspinedit.h"

namespace {

long EnvNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  return (end != nullptr && *end == '\0' && number >= 0) ? number : fallback;
}

// "<first>:<count>" of the variable, or the defaults.
void SeedRange(long& first, long& count) {
  const char* value = std::getenv("OMBRISK_STEPWALK_SEEDS");
  if (value == nullptr) return;
  long a = 0;
  long b = 0;
  if (std::sscanf(value, "%ld:%ld", &a, &b) == 2 && a >= 0 && b > 0) {
    first = a;
    count = b;
  }
}

class StepWalkTest : public MainWindowTest {
 protected:
  enum Op {
    Transform,
    PageEntry,
    PageStep,
    CopyKey,
    PasteKey,
    CopyGroup,
    PasteGroup,
    SetKey,
    Frame,
    SelectOther,
    Tool,
    AutoKey,
    Undo,
    Redo,
    OpCount
  };

  void Walk(std::uint64_t seed, int steps) {
    random_.seed(seed);
    seed_ = seed;
    Scene().ClearModified();
    Execute(KCommand::New);
    for (KCommand create : {KCommand::CreateBox, KCommand::CreateSphere}) Execute(create);
    objects_.clear();
    for (const auto& [id, object] : Scene().Objects().Instances()) objects_.push_back(id);
    Execute(KCommand::MoveObject);
    window->Playback().GoToFrame(1, true);
    window->Host().FocusActiveView();
    states_.assign(History().GetUndoCount() + 1, std::string());
    states_.back() = Current();
    for (step_ = 0; step_ < steps && !::testing::Test::HasFailure(); ++step_) {
      const Op op = Pick();
      const std::size_t undo = History().GetUndoCount();
      const std::size_t redo = History().GetRedoCount();
      Run(op);
      Check(op, undo, redo);
    }
  }

 private:
  KHistory& History() { return *window->Host().History(); }
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

  void Execute(KCommand id) {
    KAction* action = window->Host().Action(id);
    ASSERT_NE(action, nullptr) << id;
    if (action->Enabled()) action->Execute();
  }

  // An edit in proportion: the transform pop-up and undo most often.
  Op Pick() {
    static const int weights[OpCount] = {5, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 4, 2};
    int roll = static_cast<int>(Below(26));
    for (int op = 0; op < OpCount; ++op) {
      if (roll < weights[op]) return static_cast<Op>(op);
      roll -= weights[op];
    }
    return Undo;
  }

  std::string Current() { return stepdocuments::AtFirstFrame(stepdocuments::Bytes(Scene())); }

  std::string Where(Op op) const {
    static const char* const names[] = {"transform", "page entry", "page step",   "copy key",
                                        "paste key", "copy group", "paste group", "set key",
                                        "frame",     "select",     "tool",        "auto key",
                                        "undo",      "redo"};
    return std::string(names[op]) + " at step " + std::to_string(step_) + " of seed " +
           std::to_string(seed_);
  }

  // The history after the edit: an undo comes back to the state before its
  // step, a redo to the one after it, a new step starts the redo list
  // again, and anything else leaves the recorded states as they were.
  void Check(Op op, std::size_t undo, std::size_t redo) {
    const std::size_t now = History().GetUndoCount();
    const std::size_t ahead = History().GetRedoCount();
    const std::string document = Current();
    if (op == Undo && now + 1 == undo && ahead == redo + 1) {
      ASSERT_LT(now, states_.size());
      if (!states_[now].empty()) {
        ASSERT_EQ(document, states_[now])
            << "the undo of " << Where(op) << " did not give the state before its step";
      }
      return;
    }
    if (op == Redo && now == undo + 1 && ahead + 1 == redo && now < states_.size()) {
      if (!states_[now].empty()) {
        ASSERT_EQ(document, states_[now])
            << "the redo of " << Where(op) << " did not give the state after its step";
      }
      return;
    }
    ASSERT_TRUE((op != Undo && op != Redo) || (now == undo && ahead == redo))
        << Where(op) << " did not take one step";
    ASSERT_LE(now, undo + 1) << Where(op) << " recorded more than one step";
    if (now == undo + 1) {
      states_.resize(now);
      states_.push_back(document);
      return;
    }
    ASSERT_EQ(now, undo) << Where(op);
    // No step: whatever the edit left unrecorded must not be anything an
    // undo would take back, so the state of this count is the one now.
    if (now < states_.size() && ahead == redo) states_[now] = document;
  }

  void Run(Op op) {
    switch (op) {
      case Transform:
        RunTransform();
        break;
      case PageEntry:
      case PageStep:
        RunPage(op == PageStep);
        break;
      case CopyKey:
        Execute(KCommand::CopyKeyframeValues);
        break;
      case PasteKey:
        Execute(KCommand::PasteKeyframeValues);
        break;
      case CopyGroup:
        Execute(KCommand::CopyCurrentAllKeyframes);
        break;
      case PasteGroup:
        Execute(KCommand::PasteCurrentAllKeyframes);
        break;
      case SetKey:
        Execute(KCommand::SetKey);
        break;
      case Frame:
        window->Playback().GoToFrame(1 + static_cast<int>(Below(12)), true);
        break;
      case SelectOther:
        window->Host().BounceFocus();
        Scene().SelectObject(objects_[Below(objects_.size())], nullptr);
        break;
      case Tool: {
        static const KCommand tools[] = {KCommand::MoveObject, KCommand::RotateObject,
                                         KCommand::ScaleObject, KCommand::MovePivotPoint};
        Execute(tools[Below(std::size(tools))]);
        break;
      }
      case AutoKey:
        FindControl<KDownImageButton>(*window, "btnAutoKey")
            ->SetDown(!FindControl<KDownImageButton>(*window, "btnAutoKey")->Down());
        Execute(KCommand::AutoKey);
        break;
      case Undo:
        Execute(KCommand::Undo);
        break;
      case Redo:
        Execute(KCommand::Redo);
        break;
      case OpCount:
        break;
    }
  }

  // Types the value into the edit's entry and accepts it with Enter.
  static void Type(KInnerEdit* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
  }

  QString Number(float low, float high) {
    const float value = std::uniform_real_distribution<float>(low, high)(random_);
    return QString::number(static_cast<double>(value), 'f', 2);
  }

  // Opens the pop-up (when the tool and the selection allow it), now and
  // then switches the offsets, applies up to three values and closes it.
  void RunTransform() {
    Execute(KCommand::ManualObjectTransform);
    if (!FindControl<KHintWindow>(*window, "hwTransform")->isVisible()) return;
    if (Chance(40)) {
      FindControl<KCheckBox>(*window, "cbOffsetValues")
          ->SetChecked(!FindControl<KCheckBox>(*window, "cbOffsetValues")->Checked());
      window->Transform().OffsetValuesClick();
    }
    const bool scale = FindControl<KGroupBox>(*window, "gbTransform")->Caption() == "Scale";
    const bool offset = FindControl<KCheckBox>(*window, "cbOffsetValues")->Checked();
    KFloatSpinEdit* edits[] = {FindControl<KFloatSpinEdit>(*window, "edtTransformX"),
                               FindControl<KFloatSpinEdit>(*window, "edtTransformY"),
                               FindControl<KFloatSpinEdit>(*window, "edtTransformZ")};
    const std::size_t count = Below(4);
    for (std::size_t i = 0; i < count; ++i) {
      KFloatSpinEdit* edit = edits[Below(3)];
      Type(edit->Edit(), scale && !offset ? Number(0.2f, 3.0f) : Number(-2.0f, 2.0f));
    }
    window->activateWindow();
    window->Host().FocusActiveView();
    FindControl<KHintWindow>(*window, "hwTransform")->HideWindow();
  }

  // One entry on the shown page: a typed value or one spin step in a
  // number edit, then the focus back to the views.
  void RunPage(bool step) {
    KPage* page = FindControl<KPageContainer>(*window, "pageContainer")->GetActivePage();
    if (page == nullptr) return;
    std::vector<KSpinEditBase*> edits;
    for (QWidget* child : page->findChildren<QWidget*>()) {
      auto* edit = dynamic_cast<KSpinEditBase*>(child);
      if (edit != nullptr && edit->isVisible() && edit->isEnabled()) edits.push_back(edit);
    }
    if (edits.empty()) return;
    KSpinEditBase* edit = edits[Below(edits.size())];
    KInnerEdit* field = edit->Edit();
    if (step) {
      field->setFocus(Qt::MouseFocusReason);
      QTest::keyClick(field, Chance(50) ? Qt::Key_Up : Qt::Key_Down);
    } else if (auto* number = dynamic_cast<KFloatSpinEdit*>(edit)) {
      const float at = number->Value();
      Type(field, Number(at - 1.0f, at + 1.0f));
    } else if (auto* whole = dynamic_cast<KSpinEdit*>(edit)) {
      const int at = whole->Value();
      Type(field, QString::number(at + static_cast<int>(Below(5)) - 2));
    }
    window->Host().FocusActiveView();
  }

  std::mt19937_64 random_;
  std::uint64_t seed_ = 0;
  int step_ = 0;
  std::vector<unsigned> objects_;
  // The document (at frame 1) after each step of the history, by its
  // count; empty where a step's state is not known.
  std::vector<std::string> states_;
};

TEST_F(StepWalkTest, EveryUndoAndRedoGivesTheStateOfItsStep) {
  long first = 1;
  long count = 2000;
  SeedRange(first, count);
  const int steps = static_cast<int>(EnvNumber("OMBRISK_STEPWALK_STEPS", 20));
  const auto start = std::chrono::steady_clock::now();
  long walked = 0;
  for (long seed = first; seed < first + count && !HasFailure(); ++seed, ++walked) {
    Walk(static_cast<std::uint64_t>(seed), steps);
    // The paints and the rest the walks' edits asked for, now and then:
    // drawing the views after every edit would take most of the time.
    if (walked % 50 == 49) QApplication::processEvents();
    if (HasFailure()) {
      std::fprintf(stderr, "stepwalk: replay with OMBRISK_STEPWALK_SEEDS=%ld:1\n", seed);
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "stepwalk: %ld seeds from %ld, %d steps each, in %.1f s\n", walked, first,
               steps, seconds);
}

}  // namespace
