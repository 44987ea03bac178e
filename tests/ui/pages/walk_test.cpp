// A walk through the real window as a person takes it: for every kind of
// selection (each primitive, imported geometry, a group, each camera and
// light, the surface page, the timeline with an animated object, the scene)
// each page the selection offers is opened by a click on its button, every
// group on it opened and scrolled into view, and every own control that
// has a caption or a picture is looked at on the screen and pressed: its
// caption or picture is painted (its place is not one flat colour) and a
// press on it reaches it. A combo box shows its choice, and its drop-down
// list, opened by a click, is looked at the same way. The screens go to
// build/artifacts/walk/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/kpoint.h"
#include "objects/kbezierspline.h"
#include "objects/kgeometryinstance.h"
#include "pagefixture.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimage.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kkeyvalueeditor.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/controls/kpagecontainerbutton.h"
#include "ui/controls/kpagetabbutton.h"
#include "ui/controls/kpicturebutton.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/kroundpagecontainerbutton.h"
#include "ui/controls/kscrollbar.h"

namespace {

// The combo boxes whose items the window gives pictures.
const std::set<std::string> PicturedCombos = {"cmbExtrudeType"};

std::string WalkName(const QWidget* control) {
  std::string name = control->objectName().toStdString();
  if (auto* c = dynamic_cast<const KGroupBox*>(control)) {
    name += " \"" + c->Caption().toStdString() + "\"";
  } else if (auto* c = dynamic_cast<const KPictureButton*>(control)) {
    name += " \"" + c->Caption().toStdString() + "\"";
  } else if (auto* c = dynamic_cast<const KPageTabButton*>(control)) {
    name += " \"" + c->Caption().toStdString() + "\"";
  }
  const char* kind = typeid(*control).name();
  while (*kind >= '0' && *kind <= '9') ++kind;
  return std::string(kind) + " " + name;
}

// Whether the part of the screen (32 bits a pixel) is one colour, or empty.
bool OneColour(const QImage& screen, const QRect& place) {
  const QRect r = place.intersected(screen.rect());
  if (r.isEmpty()) return true;
  const QRgb first = reinterpret_cast<const QRgb*>(screen.constScanLine(r.top()))[r.left()];
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
    for (int x = r.left(); x <= r.right(); ++x) {
      if (line[x] != first) return false;
    }
  }
  return true;
}

// The widgets of the kind inside the widget (the own controls carry no
// meta-object of their own, so findChildren cannot tell them apart).
template <class T>
std::vector<T*> WalkInside(const QWidget* widget) {
  std::vector<T*> found;
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
  }
  return found;
}

// Presses and releases that it sees go to no widget: it notes which widget
// the first press was for.
class PressCatcher : public QObject {
 public:
  QWidget* receiver = nullptr;
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick) {
      return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr) return false;  // the window's own event, on its way to a widget
    if (type == QEvent::MouseButtonPress && receiver == nullptr) receiver = widget;
    return true;
  }
};

class WindowWalkTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    // As a person finds it: the four views.
    Execute(KCommand::FourViews);
    ASSERT_TRUE(window->ViewsPanel().FourViews());
    ASSERT_TRUE(QDir().mkpath(Folder()));
  }

  static QString Folder() { return QString(OMBRISK_SOURCE_DIR) + "/build/artifacts/walk"; }

  // The screen as it shows now.
  QImage Grab() {
    QApplication::processEvents();
    QTest::qWait(30);
    QApplication::processEvents();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
  }

  // The place of the widget's rectangle on the screen, as far as it shows
  // inside every widget around it.
  static QRect OnScreen(const QWidget* widget, const QRect& r) {
    QRect shown(widget->mapToGlobal(r.topLeft()), r.size());
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
      shown = shown.intersected(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
      if (w->isWindow()) break;
    }
    return shown;
  }
  // Whether all of the widget's rectangle shows.
  static bool Whole(const QWidget* widget, const QRect& r) {
    return OnScreen(widget, r).size() == r.size();
  }

  // A press at the point of the control (its own coordinates) through the
  // window under it, caught before it does anything: whether it reached
  // the control or a widget inside it.
  bool PressReaches(QWidget* control, QPoint at) {
    QWidget* top = control->window();
    PressCatcher catcher;
    qApp->installEventFilter(&catcher);
    const QPoint inTop = control->mapTo(top, at);
    QTest::mousePress(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inTop);
    QTest::mouseRelease(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, inTop);
    QApplication::processEvents();
    qApp->removeEventFilter(&catcher);
    if (catcher.receiver == control || control->isAncestorOf(catcher.receiver)) return true;
    ADD_FAILURE() << where_ << ": a press on " << WalkName(control) << " goes to "
                  << (catcher.receiver != nullptr ? WalkName(catcher.receiver) : "nothing");
    return false;
  }

  void Dead(const QWidget* control, const std::string& what) {
    const QRect at = OnScreen(control, control->rect());
    std::ostringstream place;
    place << " (at " << at.x() << ", " << at.y() << ", " << at.width() << " x " << at.height()
          << " in " << WalkName(control->window()) << ")";
    ADD_FAILURE() << where_ << ": " << WalkName(control) << " " << what << place.str();
  }

  // The rows of a list or tree: pictures where rows name them, rows that
  // show, and a press on the first row that reaches it.
  void CheckRows(KImageRows* rows, const QImage& screen) {
    if (auto* list = dynamic_cast<KImageListBox*>(rows)) {
      if (list->GetCount() == 0) return;
      for (int i = 0; i < list->GetCount(); ++i) {
        const KImageListBoxItem& item = list->Item(i);
        if (item.image >= 0 &&
            (list->Images() == nullptr || list->Images()->At(item.image) == nullptr))
          Dead(rows, "names a picture it does not have for \"" + item.caption.toStdString() + "\"");
      }
    } else if (auto* tree = dynamic_cast<KImageTreeView*>(rows)) {
      const KImageTreeViewItem* first = tree->FirstRootItem();
      if (first == nullptr) return;
      if (tree->RowHeight() == 0) {
        Dead(rows, "has rows that take no room: it has no pictures");
        return;
      }
      for (const KImageTreeViewItem* item = first; item != nullptr;
           item = KImageTreeView::NextItem(item)) {
        if (item->Image() >= 0 && tree->Images()->At(item->Image()) == nullptr)
          Dead(rows,
               "names a picture it does not have for \"" + item->Caption().toStdString() + "\"");
      }
    }
    if (OneColour(screen, OnScreen(rows, rows->rect()))) Dead(rows, "shows its rows as one colour");
    PressReaches(rows, QPoint(rows->width() / 2, 8));
  }

  // Looks at every own control under the root that shows.
  void CheckControls(QWidget* root, const QImage& screen) {
    std::vector<QWidget*> widgets{root};
    for (QWidget* child : root->findChildren<QWidget*>()) widgets.push_back(child);
    for (QWidget* widget : widgets) {
      auto* control = dynamic_cast<KControl*>(widget);
      // A control that the page shows in part is looked at when its group
      // is scrolled into view.
      if (control == nullptr || !control->isVisible() || control->width() <= 0 ||
          control->height() <= 0 || !Whole(control, control->rect()) ||
          dynamic_cast<KScrollBar*>(control->parentWidget()) != nullptr) {
        continue;
      }
      if (auto* rows = dynamic_cast<KImageRows*>(control)) {
        CheckRows(rows, screen);
        continue;
      }
      const bool picture = dynamic_cast<KPictureButton*>(control) != nullptr ||
                           dynamic_cast<KImage*>(control) != nullptr ||
                           dynamic_cast<KPageTabButton*>(control) != nullptr;
      const KControl::CaptionPlace caption = control->CaptionLayout();
      if (auto* combo = dynamic_cast<KImageComboBox*>(control)) {
        if (combo->List()->GetCount() > 0 && combo->ItemIndex() < 0) {
          Dead(control,
               "shows no choice of its " + std::to_string(combo->List()->GetCount()) + " items");
        }
      }
      if (picture && OneColour(screen, OnScreen(control, control->rect()))) {
        Dead(control, "draws no picture");
      } else if (!caption.cell.isEmpty() && OneColour(screen, OnScreen(control, caption.cell))) {
        Dead(control, "draws no caption");
      }
      if (!picture && caption.cell.isEmpty()) continue;
      // Only the part that shows can be pressed.
      const QRect shown =
          OnScreen(control, caption.cell.isEmpty() ? control->rect() : caption.cell);
      PressReaches(control, control->mapFromGlobal(shown.center()));
    }
  }

  static bool InGroup(const QWidget* widget) {
    for (const QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
      if (dynamic_cast<const KGroupBox*>(w) != nullptr) return true;
    }
    return false;
  }

  // Opens each combo box under the root that shows and has items with a
  // click, looks at its drop-down list and closes it; with outsideGroups
  // only those that stand outside every group box.
  void CheckDropDowns(QWidget* root, bool outsideGroups = false) {
    for (KImageComboBox* combo : WalkInside<KImageComboBox>(root)) {
      if (outsideGroups && InGroup(combo)) continue;
      if (!combo->isVisible() || !combo->Enabled() || combo->List()->GetCount() == 0 ||
          !Whole(combo, combo->rect())) {
        continue;
      }
      const QPoint at = combo->mapFromGlobal(OnScreen(combo, combo->rect()).center());
      QTest::mouseClick(combo->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        combo->mapTo(combo->window(), at));
      QApplication::processEvents();
      KHintWindow* popup = combo->Popup();
      if (!popup->isVisible()) {
        Dead(combo, "opens no list on a click");
        continue;
      }
      (void)QTest::qWaitForWindowExposed(popup, kEventMs);
      const QImage screen = Grab();
      SaveScreen(screen, "_list_" + combo->objectName().toStdString());
      CheckRows(combo->List(), screen);
      if (PicturedCombos.count(combo->objectName().toStdString()) != 0) {
        for (int i = 0; i < combo->List()->GetCount(); ++i) {
          const KImageListBoxItem& item = combo->List()->Item(i);
          if (item.image < 0 || combo->Images() == nullptr)
            Dead(combo, "shows \"" + item.caption.toStdString() + "\" without its picture");
        }
      }
      popup->HideWindow();
      QApplication::processEvents();
    }
  }

  void SaveScreen(const QImage& screen, const std::string& suffix) {
    std::string name = where_;
    for (char& c : name) {
      if (c == ' ' || c == '/' || c == '"' || c == '&') c = '_';
    }
    EXPECT_TRUE(
        screen.save(Folder() + "/" + QString::fromStdString(name + suffix) + ".png", "PNG"));
  }

  // Opens every group of the page and shows each in turn, looking at the
  // page each time.
  void CheckPage(KPage* page) {
    for (KGroupBox* group : WalkInside<KGroupBox>(page)) {
      if (group->CanExpand()) group->SetExpanded(true);
    }
    QApplication::processEvents();
    QImage screen = Grab();
    SaveScreen(screen, "");
    CheckControls(window.get(), screen);
    CheckDropDowns(page, /*outsideGroups=*/true);
    for (KGroupBoxContainer* row : WalkInside<KGroupBoxContainer>(page)) {
      for (KControl* group : KControl::Components(row)) {
        if (dynamic_cast<KGroupBox*>(group) == nullptr || !group->isVisible()) continue;
        row->ShowControl(group);
        QApplication::processEvents();
        screen = Grab();
        CheckControls(group, screen);
        CheckDropDowns(group);
      }
    }
  }

  // Opens every page the selection offers by a click on its button, and
  // looks at it: the page of the selection each time, the others the first
  // time they show.
  void Walk(const std::string& situation) {
    const int own = KPageSet::PageOfSelection(Scene()).index;
    std::set<const KPage*> now;
    std::vector<KPageTabButton*> buttons;
    for (KRoundPageContainerButton* b :
         FindControl<KRoundPageContainer>(*window, "roundPages")->Buttons())
      buttons.push_back(b);
    for (KPageContainerButton* b : FindControl<KPageContainer>(*window, "pageContainer")->Buttons())
      buttons.push_back(b);
    for (KPageTabButton* button : buttons) {
      if (!button->isVisible()) continue;
      where_ = situation + ", page \"" + button->Caption().toStdString() + "\"";
      QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        button->mapTo(window.get(), button->rect().center()));
      QApplication::processEvents();
      KPage* page = FindControl<KPageContainer>(*window, "pageContainer")->GetActivePage();
      if (page == nullptr) {
        ADD_FAILURE() << where_ << ": no page shows";
        continue;
      }
      if (!now.insert(page).second) continue;
      if (walked_.insert(page).second || (own >= 0 && page == Page(own))) CheckPage(page);
    }
  }

  std::string where_;
  std::set<const KPage*> walked_;
};

TEST_F(WindowWalkTest, EveryControlOfEveryPagePaintsAndTakesTheMouse) {
  auto create = [this](KCommand action) { return [this, action] { Execute(action); }; };
  struct Situation {
    const char* what;
    std::function<void()> make;
  };
  const Situation situations[] = {
      {"empty scene", [] {}},
      {"box", create(KCommand::CreateBox)},
      {"sphere", create(KCommand::CreateSphere)},
      {"cylinder", create(KCommand::CreateCylinder)},
      {"torus", create(KCommand::CreateTorus)},
      {"plane", create(KCommand::CreatePlane)},
      {"arrow", create(KCommand::CreateArrow)},
      {"gear", create(KCommand::CreateGear)},
      {"text", create(KCommand::CreateText)},
      {"linear extrusion", create(KCommand::CreateExtrudeLinear)},
      {"radial extrusion", create(KCommand::CreateExtrudeRadial)},
      {"extruded sphere", create(KCommand::CreateExtrudedSphere)},
      {"textured plane", create(KCommand::CreateTexturedPlane)},
      {"imported model", [this] { Select(Import("3ds/polyhedron.3ds")); }},
      {"group",
       [this] {
         const unsigned a = Create(KCommand::CreateBox);
         const unsigned b = Create(KCommand::CreateSphere);
         Select(a);
         Scene().AddToSelection(b, nullptr);
         Execute(KCommand::GroupGeometry);
       }},
      {"free camera", create(KCommand::CreateFreeCamera)},
      {"target camera", create(KCommand::CreateTargetCamera)},
      {"photo target camera", create(KCommand::CreatePhotoTargetCamera)},
      {"presentation camera", create(KCommand::CreatePresentationCamera)},
      {"point light", create(KCommand::CreatePointLight)},
      {"directional light", create(KCommand::CreateDirectionalLight)},
      {"animated box",
       [this] {
         const unsigned box = Create(KCommand::CreateBox);
         KGeometryInstance* instance = Scene().GetGeometryInstance(box);
         ASSERT_NE(instance, nullptr);
         instance->PositionSpline->SetKey(20, KPoint(5, 5, 5), nullptr);
         QApplication::processEvents();
         // The timeline now has tracks to show.
         walked_.erase(Page(KPageSet::Timeline));
       }},
  };
  for (const Situation& s : situations) {
    SCOPED_TRACE(s.what);
    s.make();
    QApplication::processEvents();
    Walk(s.what);
  }
}

// The timeline page with a box animated in position: its row shows its
// picture and name, opens to its tracks at a click on its glyph, and a
// double click on the key opens the key value editor.
TEST_F(WindowWalkTest, TheTimelineOpensAnAnimatedObjectToItsTracksAndKeys) {
  const unsigned box = Create(KCommand::CreateBox);
  KGeometryInstance* instance = Scene().GetGeometryInstance(box);
  ASSERT_NE(instance, nullptr);
  instance->PositionSpline->SetKey(20, KPoint(5, 5, 5), nullptr);
  Page(KPageSet::Timeline)->Activate();
  QApplication::processEvents();
  KFrameModeler* timeline = window->Host().Timeline();
  ASSERT_NE(timeline, nullptr);
  ASSERT_TRUE(timeline->isVisible());
  KImageTreeView* tree = timeline->Tree();
  const KImageTreeViewItem* row = tree->FirstRootItem();
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Caption().toStdString(), instance->Parameters.Name);
  ASSERT_GT(tree->RowHeight(), 0) << "the rows take no room";
  ASSERT_NE(tree->Images(), nullptr);
  const KBitmap* picture = tree->Images()->At(row->Image());
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->IsEmpty());

  // The picture at the row's right end shows on the screen.
  where_ = "timeline";
  QImage screen = Grab();
  const int h = tree->RowHeight();
  const QRect picturePlace(tree->width() - tree->Images()->Width() - 4, 0, tree->Images()->Width(),
                           h);
  EXPECT_FALSE(OneColour(screen, OnScreen(tree, picturePlace))) << "the row shows no picture";
  EXPECT_FALSE(OneColour(screen, OnScreen(tree, QRect(20, 0, 60, h)))) << "the row shows no name";

  // A click on the glyph opens the row.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    tree->mapTo(window.get(), QPoint(8, h / 2)));
  QApplication::processEvents();
  row = tree->FirstRootItem();
  ASSERT_TRUE(row->Expanded());
  std::vector<std::string> tracks;
  for (const KImageTreeViewItem* t = row->FirstChild(); t != nullptr; t = t->Next())
    tracks.push_back(t->Caption().toStdString());
  EXPECT_EQ(tracks, (std::vector<std::string>{"Position", "Rotation", "Scale"}));
  screen = Grab();
  SaveScreen(screen, "_tracks");

  // A double click on the position track's key at frame 20 opens the editor.
  int positionRow = -1;
  for (int r = 1; r < 8 && positionRow < 0; ++r) {
    int id = 0;
    if (timeline->GetTrackAtRow(r, &id) == instance->PositionSpline.get()) positionRow = r;
  }
  ASSERT_GT(positionRow, 0);
  timeline->SetFirstVisibleFrame(1);
  timeline->update();
  QApplication::processEvents();
  const QPoint key(KFrameModeler::TreeWidth +
                       (20 - timeline->GetFirstVisibleFrame()) * KFrameModeler::ColumnWidth + 6,
                   positionRow * KFrameModeler::RowHeight + KFrameModeler::RowHeight / 2);
  QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                     timeline->mapTo(window.get(), key));
  QApplication::processEvents();
  KKeyValueEditor* editor = timeline->KeyEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible()) << "no key value editor opened on the key";
  if (editor->isVisible()) {
    (void)QTest::qWaitForWindowExposed(editor, kEventMs);
    SaveScreen(Grab(), "_key_editor");
    editor->HideWindow();
  }
}

}  // namespace
