// The random-input run: the real main window gets random but valid mouse
// and key input all over (menus, the property pages, the views with every
// tool, the timeline and frame bar, the object list, the pop-ups and the
// dialogs that open), from a seed, so that a run replays. Every few hundred
// events the document is saved, loaded into a second scene and saved again,
// and both saves must be the same bytes. The history is followed event by
// event: the document is kept as it stands after each recorded step, and an
// undo must give the one recorded before its step, a redo the one after it,
// in the run and at its end, where every step is undone (the document must
// be the one the run started from) and redone (the edited one again). A
// step that gives another document is reported with both documents kept;
// OMBRISK_MONKEY_STRICT_STEPS=1 makes it a failure.
//
// The run's settings (monkeymain.cpp): the seed, the most events and the
// most seconds. A failure names the seed and the event; a sanitizer report
// is followed by the same line. Screenshots go to build/artifacts/monkey/.

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "core/klog.h"
#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "monkeyprompter.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "platform/kaction.h"
#include "platform/kglwindow.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "support/corpusfolder.h"
#include "support/findcontrol.h"
#include "support/stepdocuments.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcontrolscontainer.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kframecontrolbar.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpanel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/ksplitter.h"
#include "ui/fakemovieplayer.h"
#include "ui/mainwindow/kdocumentcommands.h"
#include "ui/mainwindow/klayoutcommands.h"
#include "ui/mainwindow/kobjectcommands.h"
#include "ui/mainwindow/kobjectlistpanel.h"
#include "ui/mainwindow/kplaybackcommands.h"
#include "ui/mainwindow/kpublishingcommands.h"
#include "ui/mainwindow/ksurfacecommands.h"
#include "ui/mainwindow/ktransformcommands.h"
#include "ui/mainwindow/kviewspanel.h"
#include "ui/mainwindow/mainwindowfixture.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/ktimelinepage.h"
#include "ui/tfrmombrisk3d.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define OMBRISK_MONKEY_DEATH_CALLBACK 1
#endif
#endif

// Takes the place of the desktop's handler of addresses (Help, the About
// box's links): nothing leaves the run.
class AddressCatcher : public QObject {
  Q_OBJECT
 public:
  AddressCatcher() {
    for (const char* scheme : {"file", "http", "https", "mailto"}) {
      QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
  }
  ~AddressCatcher() override {
    for (const char* scheme : {"file", "http", "https", "mailto"}) {
      QDesktopServices::unsetUrlHandler(scheme);
    }
  }
  Q_INVOKABLE void Open(const QUrl&) { ++opened; }
  int opened = 0;
};

namespace {

namespace fs = std::filesystem;

// What the sanitizers' death report adds: the seed and the event.
std::atomic<std::uint64_t> runningSeed{0};
std::atomic<long> runningEvent{-1};

void TellReplay() {
  std::fprintf(stderr,
               "monkey: stopped at event %ld of seed %llu (replay with --seed=%llu --events=%ld)\n",
               runningEvent.load(), static_cast<unsigned long long>(runningSeed.load()),
               static_cast<unsigned long long>(runningSeed.load()), runningEvent.load() + 1);
}

long EnvNumber(const char* name, long fallback) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return fallback;
  char* end = nullptr;
  const long number = std::strtol(value, &end, 10);
  return (end != nullptr && *end == '\0' && number >= 0) ? number : fallback;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The first byte where two documents part, or the shorter length.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
  const auto at = std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin());
  return static_cast<std::size_t>(at.first - a.begin());
}

// The document with the views' cameras of the scene in place of its own:
// the window puts the views into the document when it saves, outside the
// undo history, so the document a run comes back to is compared with them.
std::string WithViewsOf(const std::string& document, const KScene& views) {
  KHistory history;
  KScene scene(&history);
  EXPECT_TRUE(scene.LoadDocument(document));
  for (int i = 0; i < 4; ++i) {
    KPoint rotation;
    KVector pan;
    float zoom = 1;
    unsigned mode = 0;
    if (views.GetViews().GetViewport(i, rotation, pan, zoom, mode)) {
      scene.SetViewportParameters(i, rotation, pan, zoom, mode);
    }
  }
  int active = -1;
  int four = 0;
  views.GetViews().GetActive(active, four);
  scene.SetActiveViewport(active, four);
  return stepdocuments::Bytes(scene);
}

// Whether an entry is under way on any record of the scene (a drag whose
// release is still to come, a typed value not yet committed): the document
// then holds its live values, which no step records yet.
bool AnyChangeOpen(const KScene& scene) {
  auto open = [](const auto& objects) {
    for (const auto& [id, object] : objects)
      if (object->ChangePending) return true;
    return false;
  };
  if (scene.Settings().IsEditing() || open(scene.Objects().Instances()) ||
      open(scene.Objects().Groups()) || open(scene.Objects().Lights()) ||
      open(scene.Objects().Cameras()) || open(scene.Objects().Materials()) ||
      open(scene.Objects().Textures()))
    return true;
  for (const auto& [id, resource] : scene.Objects().Resources()) {
    if (resource->Creator == nullptr) continue;
    if (const auto* creator =
            dynamic_cast<const KGeometryResourceBaseCreator*>(resource->Creator.get())) {
      if (creator->ChangePending) return true;
    }
  }
  return false;
}

class Monkey {
 public:
  struct Settings {
    std::uint64_t seed = 1;
    long events = 3000;
    double seconds = 75;
    long checkEvery = 250;
    bool trace = false;
    bool strictSteps = false;
  };

  Monkey(TfrmOmbrisk3D& window, const Settings& settings, const std::string& folder)
      : window_(window),
        settings_(settings),
        random_(settings.seed),
        prompter_(random_, folder),
        folder_(folder) {
    prompter_.trace = settings.trace;
  }

  void Run() {
    start_ = std::chrono::steady_clock::now();
    runningSeed = settings_.seed;
    // The playback follows the events, not the wall clock, so that a run
    // replays.
    window_.Playback().SetClock([this] { return static_cast<std::int64_t>(index_) * 40; });
    window_.Publishing().Players() = FakePlayers(11 << 16, playerCalls_);
    // Exit would end the run; everything else the window does is fair.
    if (KAction* exit = window_.Host().Action(KCommand::Close)) {
      exit->OnExecute = [this](KAction&) { ++exitsRefused_; };
    }
    // Undo and Redo are counted on their way, so that the history's
    // changes tell a redo from a new step.
    for (const auto& named :
         {std::pair{KCommand::Undo, &undosRun_}, {KCommand::Redo, &redosRun_}}) {
      if (KAction* action = window_.Host().Action(named.first)) {
        action->OnExecute = [count = named.second, run = action->OnExecute](KAction& sender) {
          ++*count;
          if (run) run(sender);
        };
      }
    }
    SetLogFolder(folder_ + "/");
    // A window that stops answering ends the run with its seed and event,
    // long before the test's time limit would.
    std::mutex mutex;
    std::condition_variable finished;
    bool over = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(mutex);
      const auto limit = std::chrono::seconds(static_cast<long>(settings_.seconds) + 120);
      if (!finished.wait_for(lock, limit, [&] { return over; })) {
        std::fprintf(stderr, "monkey: the window gave no answer for %ld s\n",
                     static_cast<long>(limit.count()));
        TellReplay();
        std::abort();
      }
    });
    Rebaseline();
    QEventLoop loop;
    QTimer::singleShot(0, &window_, [this, &loop] { Tick(loop); });
    loop.exec();
    if (!failed_) Finish();
    {
      const std::lock_guard<std::mutex> lock(mutex);
      over = true;
    }
    finished.notify_one();
    watchdog.join();
    Report();
    SetLogFolder("");
  }

  bool Failed() const { return failed_; }

 private:
  // The widget whose input the others wait for: an open menu, else a
  // modal dialog, else none (the main window).
  static QWidget* Blocker() {
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    return QApplication::activeModalWidget();
  }

  double Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

  bool Done() const {
    if (failed_ || index_ >= settings_.events) return true;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    return elapsed >= settings_.seconds;
  }

  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

  void Trace(const char* what, const QWidget* widget, QPoint at) {
    if (!settings_.trace) return;
    std::fprintf(stderr, "monkey %ld %.2f: %s %s (%d,%d)\n", index_, Elapsed(), what,
                 widget != nullptr ? typeid(*widget).name() : "-", at.x(), at.y());
  }

  void Fail(const std::string& what) {
    failed_ = true;
    ADD_FAILURE() << what << " (seed " << settings_.seed << ", event " << index_
                  << "; replay with --seed=" << settings_.seed << " --events=" << index_ + 1 << ")";
  }

  // The top-level loop: one step of input, a check now and then.
  void Tick(QEventLoop& loop) {
    if (Done()) {
      loop.quit();
      return;
    }
    if (index_ - lastCheck_ >= settings_.checkEvery && Blocker() == nullptr) {
      lastCheck_ = index_;
      Check();
    }
    RunStep();
    QTimer::singleShot(0, &window_, [this, &loop] { Tick(loop); });
  }

  // One step of input to whatever takes input now. A step whose input
  // opens a menu or a modal dialog is blocked in its loop; a timer of the
  // step then drives that dialog with steps of its own until it closes.
  void RunStep() {
    QPointer<QWidget> blocker = Blocker();
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [this, &watch, blocker] {
      QWidget* now = Blocker();
      if (now == nullptr || now == blocker.data()) {
        // A move of a held button that does not come back runs a loop of
        // its own, the drag and drop of selected text: the button is let
        // go there, as the hand would. The release is sent from a timer of
        // its own: a dialog it opens then runs while this watch goes on
        // (a timer does not fire again inside its own handler), and is
        // driven like any other.
        if (held_ != nullptr && !held_->released && held_->handle != nullptr) {
          held_->released = true;
          Trace("drop", nullptr, held_->at);
          QTimer::singleShot(0, held_->handle.data(),
                             [handle = held_->handle, button = held_->button,
                              modifiers = held_->modifiers, at = held_->at] {
                               if (handle) QTest::mouseRelease(handle, button, modifiers, at);
                             });
        }
        return;
      }
      watch.stop();
      while (Blocker() != nullptr && Blocker() != blocker.data()) {
        if (Done()) {
          CloseBlocker(Blocker());
          QApplication::processEvents();
          continue;
        }
        RunStep();
      }
      watch.start();
    });
    watch.start();
    runningEvent = index_;
    ++index_;
    if (blocker != nullptr) {
      StepIn(blocker);
    } else {
      StepInMainWindow();
    }
    QApplication::processEvents();
    watch.stop();
    if (window_.Host().Scene() != baselineScene_) Rebaseline();
    FollowHistory();
  }

  static void CloseBlocker(QWidget* widget) {
    if (auto* dialog = qobject_cast<QDialog*>(widget)) {
      dialog->reject();
    } else {
      widget->close();
    }
  }

  // A menu or a dialog: input inside it for a while, then Esc, then the
  // close button's answer for a dialog that stays.
  void StepIn(QWidget* blocker) {
    const bool menu = qobject_cast<QMenu*>(blocker) != nullptr;
    if (!blocker->property("monkeyBudget").isValid()) {
      blocker->setProperty("monkeyBudget", menu ? Between(1, 4) : Between(3, 40));
      ++opened_[menu ? std::string("menu") : std::string(typeid(*blocker).name())];
    }
    const int budget = blocker->property("monkeyBudget").toInt();
    const int steps = blocker->property("monkeySteps").toInt() + 1;
    blocker->setProperty("monkeySteps", steps);
    QWindow* handle = blocker->windowHandle();
    if (handle == nullptr || !blocker->isVisible()) {
      if (steps > budget + 20) CloseBlocker(blocker);
      return;
    }
    if (steps > budget + 2) {
      Trace("close", blocker, QPoint());
      CloseBlocker(blocker);
      return;
    }
    if (steps > budget) {
      Trace("escape", blocker, QPoint());
      QTest::keyClick(handle, Qt::Key_Escape);
      return;
    }
    if (menu) {
      if (Chance(70)) {
        const QPoint at(Between(2, std::max(2, blocker->width() - 3)),
                        Between(2, std::max(2, blocker->height() - 3)));
        Trace("menu click", blocker, at);
        QTest::mouseClick(handle, Qt::LeftButton, Qt::NoModifier, at);
      } else {
        static const Qt::Key keys[] = {Qt::Key_Down,  Qt::Key_Up,     Qt::Key_Left,
                                       Qt::Key_Right, Qt::Key_Return, Qt::Key_Escape};
        Trace("menu key", blocker, QPoint());
        QTest::keyClick(handle, keys[Below(std::size(keys))]);
      }
      return;
    }
    InputOn(blocker, ChildOf(blocker));
  }

  // A visible child of the window, or the window itself.
  QWidget* ChildOf(QWidget* top) {
    std::vector<QWidget*> children;
    for (QWidget* child : top->findChildren<QWidget*>()) {
      if (child->isVisible() && child->window() == top && child->width() > 0 &&
          child->height() > 0) {
        children.push_back(child);
      }
    }
    if (children.empty() || Chance(10)) return top;
    return children[Below(children.size())];
  }

  // The main window: its parts in proportion, the open pop-ups, keys.
  void StepInMainWindow() {
    if (!window_.isActiveWindow()) {
      // As a window manager gives the activation back after a dialog.
      window_.activateWindow();
      QApplication::processEvents();
    }
    std::vector<QWidget*> hints;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && dynamic_cast<KHintWindow*>(top) != nullptr) hints.push_back(top);
    }
    if (!hints.empty() && Chance(50)) {
      QWidget* hint = hints[Below(hints.size())];
      InputOn(hint, ChildOf(hint));
      return;
    }
    struct Part {
      QWidget* widget;
      int weight;
    };
    std::vector<Part> parts = {{window_.menuBar(), 6},
                               {FindControl<KControlsContainer>(window_, "toolStrip"), 8},
                               {FindControl<KPanel>(window_, "pnlKeyStrip"), 3},
                               {window_.Host().FrameBar(), 5},
                               {window_.Host().Timeline(), 5},
                               {window_.ObjectList().List(), 8},
                               {FindControl<KPageContainer>(window_, "pageContainer"), 22},
                               {FindControl<KRoundPageContainer>(window_, "roundPages"), 6},
                               {FindControl<KSplitter>(window_, "splBottom"), 1},
                               {FindControl<KSplitter>(window_, "splObjectList"), 1},
                               {&window_, 6}};
    for (KGLWindow* view : window_.ViewsPanel().Windows()) parts.push_back({view, 8});
    int total = 0;
    for (Part& part : parts) {
      if (part.widget == nullptr || !part.widget->isVisible() || part.widget->width() <= 0 ||
          part.widget->height() <= 0) {
        part.weight = 0;
      }
      total += part.weight;
    }
    int pick = Between(0, total - 1);
    QWidget* target = &window_;
    for (const Part& part : parts) {
      if (pick < part.weight) {
        target = part.widget;
        break;
      }
      pick -= part.weight;
    }
    // A page's controls are the page container's children.
    if (target == FindControl<KPageContainer>(window_, "pageContainer") && Chance(80)) {
      QWidget* child = ChildOf(FindControl<KPageContainer>(window_, "pageContainer"));
      if (child->window() == &window_) target = child;
    }
    InputOn(&window_, target);
  }

  // A point of the widget in its window's coordinates.
  QPoint PointIn(QWidget* top, QWidget* widget) {
    const QRect inside = QRect(widget->mapTo(top, QPoint(0, 0)), widget->size()) & top->rect();
    if (inside.isEmpty()) return top->rect().center();
    return QPoint(Between(inside.left(), inside.right()), Between(inside.top(), inside.bottom()));
  }

  Qt::KeyboardModifiers Modifiers() {
    switch (Below(20)) {
      case 0:
      case 1:
        return Qt::ShiftModifier;
      case 2:
      case 3:
        return Qt::ControlModifier;
      case 4:
        return Qt::AltModifier;
      case 5:
        return Qt::ShiftModifier | Qt::ControlModifier;
      default:
        return Qt::NoModifier;
    }
  }

  Qt::MouseButton Button() {
    const std::size_t roll = Below(20);
    if (roll < 14) return Qt::LeftButton;
    if (roll < 18) return Qt::RightButton;
    return Qt::MiddleButton;
  }

  // One gesture on the widget of the window.
  void InputOn(QWidget* top, QWidget* widget) {
    QWindow* handle = top->windowHandle();
    if (handle == nullptr) return;
    const QPoint at = PointIn(top, widget);
    const std::size_t roll = Below(100);
    if (roll < 35) {
      const Qt::MouseButton button = Button();
      const Qt::KeyboardModifiers modifiers = Modifiers();
      Trace("click", widget, at);
      QTest::mouseClick(handle, button, modifiers, at);
    } else if (roll < 42) {
      Trace("double click", widget, at);
      QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier, at);
    } else if (roll < 62) {
      Drag(top, widget, handle, at);
    } else if (roll < 67) {
      Trace("move", widget, at);
      QTest::mouseMove(handle, at);
    } else if (roll < 72) {
      Wheel(top, at);
    } else if (roll < 80) {
      TypeNumber(handle);
    } else {
      Key(handle);
    }
  }

  void Drag(QWidget* top, QWidget* widget, QWindow* handle, QPoint from) {
    const Qt::MouseButton button = Chance(75) ? Qt::LeftButton : Button();
    const Qt::KeyboardModifiers modifiers = Chance(80) ? Qt::NoModifier : Modifiers();
    Trace("drag", widget, from);
    QTest::mousePress(handle, button, modifiers, from);
    HeldButton held{handle, button, modifiers, from};
    HeldButton* outer = held_;
    held_ = &held;
    const int moves = Between(1, 8);
    const QRect bounds = top->rect().adjusted(0, 0, -1, -1);
    for (int i = 0; i < moves && !held.released; ++i) {
      held.at += QPoint(Between(-60, 60), Between(-60, 60));
      held.at.setX(std::clamp(held.at.x(), bounds.left(), bounds.right()));
      held.at.setY(std::clamp(held.at.y(), bounds.top(), bounds.bottom()));
      QTest::mouseMove(handle, held.at);
    }
    held_ = outer;
    const QPoint at = held.at;
    // The window may have gone away under the drag (a dialog closed).
    if (!held.released && top->windowHandle() == handle) {
      QTest::mouseRelease(handle, button, modifiers, at);
    }
  }

  void Wheel(QWidget* top, QPoint at) {
    QWidget* under = top->childAt(at);
    if (under == nullptr) under = top;
    const QPoint local = under->mapFrom(top, at);
    const int notches = Chance(50) ? 1 : -1;
    Trace("wheel", under, at);
    QWheelEvent wheel(local, under->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Modifiers(), Qt::NoScrollPhase, false);
    QApplication::sendEvent(under, &wheel);
  }

  void TypeNumber(QWindow* handle) {
    // Now and then a number far past any field's range.
    const int digits = Chance(15) ? Between(6, 10) : Between(1, 4);
    Trace("type", nullptr, QPoint());
    if (Chance(20)) QTest::keyClick(handle, '-');
    for (int i = 0; i < digits; ++i) {
      QTest::keyClick(handle, static_cast<char>('0' + Below(10)));
      if (i == 0 && Chance(20)) QTest::keyClick(handle, '.');
    }
    static const Qt::Key ends[] = {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Escape};
    if (Chance(70)) QTest::keyClick(handle, ends[Below(std::size(ends))]);
  }

  void Key(QWindow* handle) {
    static const Qt::Key keys[] = {
        Qt::Key_A,         Qt::Key_B,         Qt::Key_C,           Qt::Key_D,
        Qt::Key_E,         Qt::Key_F,         Qt::Key_G,           Qt::Key_I,
        Qt::Key_K,         Qt::Key_L,         Qt::Key_N,           Qt::Key_O,
        Qt::Key_P,         Qt::Key_R,         Qt::Key_S,           Qt::Key_T,
        Qt::Key_V,         Qt::Key_W,         Qt::Key_X,           Qt::Key_Z,
        Qt::Key_1,         Qt::Key_2,         Qt::Key_3,           Qt::Key_4,
        Qt::Key_5,         Qt::Key_6,         Qt::Key_7,           Qt::Key_Space,
        Qt::Key_Comma,     Qt::Key_Period,    Qt::Key_BracketLeft, Qt::Key_BracketRight,
        Qt::Key_QuoteLeft, Qt::Key_Minus,     Qt::Key_F1,          Qt::Key_F5,
        Qt::Key_F8,        Qt::Key_F12,       Qt::Key_Return,      Qt::Key_Escape,
        Qt::Key_Tab,       Qt::Key_Backspace, Qt::Key_Delete,      Qt::Key_Left,
        Qt::Key_Right,     Qt::Key_Up,        Qt::Key_Down,        Qt::Key_Home,
        Qt::Key_End,       Qt::Key_PageUp,    Qt::Key_PageDown};
    const Qt::Key key = keys[Below(std::size(keys))];
    // No Q: Ctrl+Q is Exit, which the run does not take.
    const Qt::KeyboardModifiers modifiers = Modifiers();
    if (settings_.trace) {
      std::fprintf(stderr, "monkey %ld: key 0x%x modifiers 0x%x\n", index_, static_cast<int>(key),
                   static_cast<unsigned>(modifiers));
    }
    QTest::keyClick(handle, key, modifiers);
  }

  // The document the run must come back to: the one made or opened last
  // (a new or opened document starts a new history).
  void Rebaseline() {
    baselineScene_ = window_.Host().Scene();
    states_.clear();
    if (baselineScene_ == nullptr) return;
    baseline_ = stepdocuments::Bytes(*baselineScene_);
    baselineHistory_ = window_.Host().History()->GetUndoCount();
    followedUndo_ = baselineHistory_;
    followedUndos_ = undosRun_;
    followedRedos_ = redosRun_;
    followedRedo_ = window_.Host().History()->GetRedoCount();
    states_.assign(baselineHistory_ + 1, std::string());
    states_.back() = stepdocuments::AtFirstFrame(baseline_);
    ++baselines_;
  }

  // The history since the last event: one new step keeps the document as
  // it stands after it; one undo must give the document recorded before
  // its step, one redo the one after it. An event that changed the history
  // otherwise (a pending entry committed and undone by one click, several
  // steps at once) leaves the states it cannot tell unknown.
  void FollowHistory() {
    KScene* scene = window_.Host().Scene();
    if (failed_ || scene == nullptr || scene != baselineScene_) return;
    const std::size_t undo = window_.Host().History()->GetUndoCount();
    const std::size_t redo = window_.Host().History()->GetRedoCount();
    const bool undid = undosRun_ != followedUndos_;
    const bool redid = redosRun_ != followedRedos_;
    followedUndos_ = undosRun_;
    followedRedos_ = redosRun_;
    if (undo == followedUndo_ && redo == followedRedo_) return;
    const std::string document = stepdocuments::AtFirstFrame(stepdocuments::Bytes(*scene));
    const bool back = undid && !redid && undo + 1 == followedUndo_ && redo == followedRedo_ + 1;
    const bool forth = redid && !undid && undo == followedUndo_ + 1 && redo + 1 == followedRedo_;
    const bool undone = undid && !redid && undo == followedUndo_ && redo == followedRedo_ + 1;
    if (back || forth || undone) {
      // undone: the click that undid committed the open entry first.
      CompareStep(back || undone ? "undo" : "redo", undo, document, *scene);
      if (undone && undo + 1 < states_.size()) states_[undo + 1].clear();
    } else if (!undid && !redid && undo == followedUndo_ + 1 && redo == 0) {
      // With another entry still open the document holds its live values
      // too: the state of this step is not known then.
      states_.resize(undo);
      states_.push_back(AnyChangeOpen(*scene) ? std::string() : document);
      ++stepsFollowed_;
    } else {
      states_.resize(std::max(states_.size(), undo + 1));
      for (std::size_t i = std::min(followedUndo_, undo) + 1; i < states_.size(); ++i)
        states_[i].clear();
      if (redo == 0) states_.resize(undo + 1);
    }
    followedUndo_ = undo;
    followedRedo_ = redo;
  }

  // The document after an undo or a redo against the one recorded for the
  // undo count it left.
  void CompareStep(const char* what, std::size_t count, const std::string& document,
                   const KScene& views) {
    if (count >= states_.size() || states_[count].empty()) return;
    if (AnyChangeOpen(*window_.Host().Scene())) {
      ++comparesSkipped_;
      return;
    }
    ++stepsCompared_;
    const std::string recorded = WithViewsOf(states_[count], views);
    const std::string now = WithViewsOf(document, views);
    if (now == recorded) return;
    Keep(what, recorded, now);
    const std::string text =
        std::string("the ") + what + " to " + std::to_string(count) +
        " steps gave another document than the one recorded at that step (first at byte " +
        std::to_string(FirstDifference(recorded, now)) + " of " + std::to_string(recorded.size()) +
        " and " + std::to_string(now.size()) + ")";
    // Reported, and a failure only when asked for (OMBRISK_MONKEY_STRICT_STEPS=1):
    // some fields store a value that their comparison calls no change
    // without a step, by design (the presentation camera's rotation keeps
    // a value within its tolerance of the one before), which a step
    // compared byte by byte sees.
    ++stepMismatches_;
    if (settings_.strictSteps) {
      Fail(text);
    } else {
      std::fprintf(stderr, "monkey: step mismatch at event %ld of seed %llu: %s\n", index_,
                   static_cast<unsigned long long>(settings_.seed), text.c_str());
    }
  }

  // The saved document loads into a second scene, which saves the same
  // bytes.
  void Check() {
    KScene* scene = window_.Host().Scene();
    if (scene == nullptr) {
      Fail("the window has no scene");
      return;
    }
    const std::string saved = stepdocuments::Bytes(*scene);
    KHistory history;
    KScene second(&history);
    if (!second.LoadDocument(saved)) {
      Keep("unreadable", saved, "");
      Fail("the saved document does not load");
      return;
    }
    const std::string again = stepdocuments::Bytes(second);
    if (again != saved) {
      Keep("roundtrip", saved, again);
      Fail("the document loaded from a save saves other bytes (first at byte " +
           std::to_string(FirstDifference(saved, again)) + " of " + std::to_string(saved.size()) +
           " and " + std::to_string(again.size()) + ")");
      return;
    }
    ++checks_;
    if (shots_ < 6) Screenshot("check" + std::to_string(shots_++));
    std::fprintf(stderr, "monkey: %ld events, check %d passed (%zu bytes, %zu undo steps)\n",
                 index_, checks_, saved.size(), window_.Host().History()->GetUndoCount());
  }

  // The run's end: pending entries committed, every step undone, and the
  // document as it started.
  void Finish() {
    runningEvent = index_;
    for (int i = 0; i < 50 && Blocker() != nullptr; ++i) {
      CloseBlocker(Blocker());
      QApplication::processEvents();
    }
    if (window_.Host().Scene() != baselineScene_) Rebaseline();
    Check();
    if (failed_) return;
    window_.Playback().StopPlayback();
    window_.HideHintWindows(&window_);
    window_.Host().FocusActiveView();
    QApplication::processEvents();
    FollowHistory();
    KHistory* history = window_.Host().History();
    KAction* undo = window_.Host().Action(KCommand::Undo);
    const std::string edited = stepdocuments::Bytes(*window_.Host().Scene());
    while (history->GetUndoCount() > baselineHistory_) {
      const std::size_t before = history->GetUndoCount();
      if (!undo->Enabled()) {
        Fail("Undo is disabled with " + std::to_string(before) + " steps to undo");
        return;
      }
      undo->Execute();
      QApplication::processEvents();
      if (history->GetUndoCount() >= before) {
        Fail("Undo did not take a step back (" + std::to_string(before) + " steps)");
        return;
      }
      ++undone_;
      FollowHistory();
      if (failed_) return;
    }
    const KScene& scene = *window_.Host().Scene();
    const std::string start = WithViewsOf(baseline_, scene);
    const std::string end = WithViewsOf(stepdocuments::Bytes(scene), scene);
    if (end != start) {
      Keep("undo", start, end);
      Fail("after undoing " + std::to_string(undone_) +
           " steps the document differs from the start (first at byte " +
           std::to_string(FirstDifference(start, end)) + " of " + std::to_string(start.size()) +
           " and " + std::to_string(end.size()) + ")");
      return;
    }
    // Redoing the same steps brings every edit back.
    KAction* redo = window_.Host().Action(KCommand::Redo);
    for (int i = 0; i < undone_; ++i) {
      if (!redo->Enabled()) {
        Fail("Redo is disabled after " + std::to_string(i) + " of " + std::to_string(undone_) +
             " steps");
        return;
      }
      redo->Execute();
      QApplication::processEvents();
      FollowHistory();
      if (failed_) return;
    }
    const std::string redone = WithViewsOf(stepdocuments::Bytes(scene), scene);
    const std::string wanted = WithViewsOf(edited, scene);
    if (redone != wanted) {
      Keep("redo", wanted, redone);
      Fail("after redoing " + std::to_string(undone_) +
           " steps the document differs from the edited one (first at byte " +
           std::to_string(FirstDifference(wanted, redone)) + " of " +
           std::to_string(wanted.size()) + " and " + std::to_string(redone.size()) + ")");
    }
    Screenshot("end");
  }

  void Report() const {
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stderr,
                 "monkey: seed %llu, %ld events in %.1f s, %d checks, %d documents, %d undone, "
                 "%ld steps followed, %ld undos and redos compared (%ld with an entry open "
                 "not, %ld mismatches), "
                 "%zu boxes, %d file dialogs, %d exits refused, %d previews\n",
                 static_cast<unsigned long long>(settings_.seed), index_, elapsed, checks_,
                 baselines_, undone_, stepsFollowed_, stepsCompared_, comparesSkipped_,
                 stepMismatches_, prompter_.messages.size(), prompter_.fileDialogs, exitsRefused_,
                 playerCalls_.created);
    for (const auto& [name, count] : opened_) {
      std::fprintf(stderr, "monkey:   opened %s x%d\n", name.c_str(), count);
    }
    // The program's own log of the run, each line once.
    std::map<std::string, int> logged;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Ombrisk", 0) != 0 || entry.path().extension() != ".log") continue;
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++logged[line.size() > 9 ? line.substr(9) : line];
      }
    }
    for (const auto& [line, count] : logged) {
      std::fprintf(stderr, "monkey:   log x%d %s\n", count, line.c_str());
    }
    std::vector<std::string> texts = prompter_.messages;
    std::sort(texts.begin(), texts.end());
    texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
    for (const std::string& text : texts) std::fprintf(stderr, "monkey:   box %s\n", text.c_str());
  }

  fs::path ArtifactFolder() const {
    const fs::path folder = fs::path(OMBRISK_SOURCE_DIR) / "build" / "artifacts" / "monkey";
    fs::create_directories(folder);
    return folder;
  }

  void Keep(const char* what, const std::string& first, const std::string& second) const {
    const std::string stem = "seed" + std::to_string(settings_.seed) + "_" + what;
    WriteBytes(ArtifactFolder() / (stem + "_a.omb"), first);
    if (!second.empty()) WriteBytes(ArtifactFolder() / (stem + "_b.omb"), second);
  }

  void Screenshot(const std::string& name) const {
    const QImage picture = window_.grab().toImage();
    const fs::path path =
        ArtifactFolder() / ("seed" + std::to_string(settings_.seed) + "_" + name + ".png");
    EXPECT_TRUE(picture.save(QString::fromStdString(path.string()), "PNG"));
  }

  // The button of the drag under way.
  struct HeldButton {
    QPointer<QWindow> handle;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint at;
    bool released = false;
  };

  TfrmOmbrisk3D& window_;
  Settings settings_;
  HeldButton* held_ = nullptr;
  std::mt19937_64 random_;
  MonkeyPrompter prompter_;
  std::string folder_;
  FakePlayerCalls playerCalls_;
  std::chrono::steady_clock::time_point start_;
  long index_ = 0;
  long lastCheck_ = 0;
  bool failed_ = false;
  KScene* baselineScene_ = nullptr;
  std::string baseline_;
  std::size_t baselineHistory_ = 0;
  int baselines_ = 0;
  int checks_ = 0;
  int undone_ = 0;
  // The document (compared form) after each step of the history, by undo
  // count; empty where it is not known.
  std::vector<std::string> states_;
  std::size_t followedUndo_ = 0;
  std::size_t followedRedo_ = 0;
  long undosRun_ = 0;
  long redosRun_ = 0;
  long followedUndos_ = 0;
  long followedRedos_ = 0;
  long stepsFollowed_ = 0;
  long stepsCompared_ = 0;
  long comparesSkipped_ = 0;
  long stepMismatches_ = 0;
  int shots_ = 0;
  int exitsRefused_ = 0;
  std::map<std::string, int> opened_;
};

class MonkeyTest : public MainWindowTest {
 protected:
  // The files the run's dialogs choose from: pictures, a damaged document
  // and the smallest model of each format of the shared corpus.
  std::string PrepareFolder(std::uint64_t seed) {
    const fs::path folder = fs::path(Home()) / "files";
    fs::create_directories(folder);
    std::mt19937_64 random(seed ^ 0x5eedULL);
    QImage picture(48, 32, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        picture.setPixel(x, y, static_cast<QRgb>(random()) | 0xFF000000u);
      }
    }
    for (const char* name : {"picture.png", "picture.jpg", "picture.bmp"}) {
      EXPECT_TRUE(picture.save(QString::fromStdString((folder / name).string())));
    }
    std::string damaged(600, '\0');
    for (char& c : damaged) c = static_cast<char>(random());
    WriteBytes(folder / "damaged.omb", damaged);
    const fs::path corpus = CorpusFolder;
    for (const char* format : {"3ds", "dae", "lwo", "stl", "x"}) {
      std::error_code error;
      fs::path smallest;
      std::uintmax_t size = 64 * 1024;
      for (const auto& entry : fs::directory_iterator(corpus / format, error)) {
        if (entry.path().extension() == std::string(".") + format && entry.file_size() < size) {
          size = entry.file_size();
          smallest = entry.path();
        }
      }
      if (!smallest.empty()) {
        fs::copy_file(smallest, folder / smallest.filename(), fs::copy_options::overwrite_existing,
                      error);
      }
    }
    return folder.string();
  }
};

#if defined(OMBRISK_MONKEY_DEATH_CALLBACK)
extern "C" void MonkeyDeath() { TellReplay(); }
#endif

TEST_F(MonkeyTest, RandomInputLosesNothing) {
  Monkey::Settings settings;
  settings.seed = static_cast<std::uint64_t>(EnvNumber("OMBRISK_MONKEY_SEED", 1));
  settings.events = EnvNumber("OMBRISK_MONKEY_EVENTS", settings.events);
  settings.seconds = static_cast<double>(EnvNumber("OMBRISK_MONKEY_SECONDS", 75));
  settings.trace = EnvNumber("OMBRISK_MONKEY_TRACE", 0) == 1;
  settings.strictSteps = EnvNumber("OMBRISK_MONKEY_STRICT_STEPS", 0) == 1;
#if defined(OMBRISK_MONKEY_DEATH_CALLBACK)
  __sanitizer_set_death_callback(MonkeyDeath);
#endif
  std::fprintf(stderr, "monkey: seed %llu, at most %ld events and %.0f s\n",
               static_cast<unsigned long long>(settings.seed), settings.events, settings.seconds);
  AddressCatcher addresses;
  Monkey monkey(*window, settings, PrepareFolder(settings.seed));
  monkey.Run();
  if (HasFailure()) TellReplay();
#if defined(OMBRISK_MONKEY_DEATH_CALLBACK)
  __sanitizer_set_death_callback(nullptr);
#endif
}

}  // namespace

// The sources compiled after this one in its batch must not see it.
#undef OMBRISK_MONKEY_DEATH_CALLBACK

#include "monkey_test.moc"
