// Every caption a person reads on the 21 pages, on the creation buttons and
// in the import options and options dialogs shows whole in the program's font: each
// caption's text (a label's, a check box's or radio button's, a spin or
// colour edit's caption, a button's, a group's title, a combo box's chosen
// item) lies in the room its control keeps for it, under no control drawn
// over it, inside every group box around it and inside the page as it
// shows. Every group is opened first, as
// a person can open it, and scrolled into view; the controls a group holds
// lie inside its frame too, so that nothing is cut off at its bottom.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "pagefixture.h"
#include "platform/kuifont.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckcontrol.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpicturebutton.h"
#include "ui/controls/kscrollbar.h"
#include "ui/controls/kspineditbase.h"
#include "ui/tfrmimportgeometry.h"
#include "ui/tfrmoptions.h"

namespace {

// The inside of a group box's frame, in its own coordinates: the rounded
// frame runs 6 pixels in from the left and top and along the right and
// bottom edges.
QRect FrameInside(const KGroupBox* group) {
  return QRect(7, 0, group->Width() - 8, group->Height() - 1);
}

std::string Text(const QRect& r) {
  std::ostringstream out;
  out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
  return out.str();
}

// The control's caption and kind, for the messages.
std::string Describe(const KControl* control) {
  QString caption;
  const char* kind = "control";
  if (auto* c = dynamic_cast<const KLabel*>(control)) {
    caption = c->Caption(), kind = "label";
  } else if (auto* c = dynamic_cast<const KCheckControl*>(control)) {
    caption = c->Caption(), kind = "check box";
  } else if (auto* c = dynamic_cast<const KSpinEditBase*>(control)) {
    caption = c->Caption(), kind = "spin edit";
  } else if (auto* c = dynamic_cast<const KColorEdit*>(control)) {
    caption = c->Caption(), kind = "colour edit";
  } else if (auto* c = dynamic_cast<const KButton*>(control)) {
    caption = c->Caption(), kind = "button";
  } else if (auto* c = dynamic_cast<const KPictureButton*>(control)) {
    caption = c->Caption(), kind = "picture button";
  } else if (auto* c = dynamic_cast<const KGroupBox*>(control)) {
    caption = c->Caption(), kind = "group";
  } else if (auto* c = dynamic_cast<const KImageComboBox*>(control)) {
    caption = c->ItemCaption(), kind = "combo box";
  }
  return std::string(kind) + " \"" + caption.toStdString() + "\" (" +
         control->objectName().toStdString() + ")";
}

// The group boxes around the control, innermost first, up to the area.
std::vector<const KGroupBox*> GroupsAround(const QWidget* control, const QWidget* area) {
  std::vector<const KGroupBox*> groups;
  for (const QWidget* w = control->parentWidget(); w != nullptr && w != area;
       w = w->parentWidget()) {
    if (auto* group = dynamic_cast<const KGroupBox*>(w)) {
      groups.push_back(group);
    }
  }
  return groups;
}

// Checks the control's caption and, inside a group box, its place: in the
// room the control keeps for it, inside the frame of every group box around
// it and inside the area (a page or a dialog's client) as it shows.
void CheckControl(const KControl* control, const QWidget* area) {
  SCOPED_TRACE(Describe(control));
  const std::vector<const KGroupBox*> groups = GroupsAround(control, area);
  if (!groups.empty() && control->parentWidget() == groups.front()) {
    const QRect place = control->geometry();
    EXPECT_TRUE(FrameInside(groups.front()).contains(place))
        << "the control " << Text(place) << " passes the frame of \""
        << groups.front()->Caption().toStdString() << "\" " << Text(FrameInside(groups.front()));
  }
  const KControl::CaptionPlace caption = control->CaptionLayout();
  if (caption.cell.isEmpty()) {
    return;
  }
  EXPECT_EQ(QFontInfo(control->font()).family(), QFontInfo(UiFont()).family());
  EXPECT_EQ(control->font().pixelSize(), UiFont().pixelSize());
  EXPECT_TRUE(caption.room.contains(caption.cell))
      << "the caption's text " << Text(caption.cell) << " is wider than its room "
      << Text(caption.room);
  // No control made after it on the same parent (drawn over it) covers the
  // text.
  const QWidget* parent = control->parentWidget();
  const QRect inParent(control->mapTo(parent, caption.cell.topLeft()), caption.cell.size());
  const QObjectList& siblings = parent->children();
  for (qsizetype i = siblings.indexOf(const_cast<KControl*>(control)) + 1; i < siblings.size();
       ++i) {
    auto* above = qobject_cast<const QWidget*>(siblings[i]);
    if (above != nullptr && above->isVisibleTo(area) && above->geometry().intersects(inParent)) {
      ADD_FAILURE() << "the caption's text " << Text(inParent) << " lies under "
                    << (dynamic_cast<const KControl*>(above) != nullptr
                            ? Describe(static_cast<const KControl*>(above))
                            : above->objectName().toStdString())
                    << " " << Text(above->geometry());
    }
  }
  for (const KGroupBox* group : groups) {
    const QRect cell(control->mapTo(group, caption.cell.topLeft()), caption.cell.size());
    EXPECT_TRUE(FrameInside(group).contains(cell))
        << "the caption's text " << Text(cell) << " passes the frame of \""
        << group->Caption().toStdString() << "\" " << Text(FrameInside(group));
  }
  const QRect cell(control->mapTo(area, caption.cell.topLeft()), caption.cell.size());
  EXPECT_TRUE(area->rect().contains(cell)) << "the caption's text " << Text(cell)
                                           << " passes the edge of the page " << Text(area->rect());
}

// Checks the part of the area under root (root itself too, when it is a
// control) that shows.
void CheckShown(const QWidget* root, const QWidget* area) {
  std::vector<const QWidget*> widgets{root};
  for (const QWidget* child : root->findChildren<const QWidget*>()) {
    widgets.push_back(child);
  }
  for (const QWidget* widget : widgets) {
    auto* control = dynamic_cast<const KControl*>(widget);
    if (control != nullptr && control != area && control->isVisibleTo(area)) {
      CheckControl(control, area);
    }
  }
}

// The widgets of the kind inside the widget.
template <class T>
std::vector<T*> Inside(const QWidget* widget) {
  std::vector<T*> found;
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    if (auto* t = dynamic_cast<T*>(child)) {
      found.push_back(t);
    }
  }
  return found;
}

class CaptionFitTest : public PageTest {
 protected:
  // Shows the page as a person finds it, with every group opened, and
  // checks it group by group, each scrolled into view.
  void CheckPage(int index, const char* picture) {
    KPage* page = Page(index);
    page->Activate();
    QApplication::processEvents();
    ASSERT_EQ(ShownPage(), page);
    // As a person first finds it, then with every group opened.
    Screenshot(FindControl<KPanel>(*window, "pnlBottom"), picture);
    for (KGroupBox* group : Inside<KGroupBox>(page)) {
      if (group->CanExpand()) {
        group->SetExpanded(true);
      }
    }
    QApplication::processEvents();
    const std::vector<KGroupBoxContainer*> rows = Inside<KGroupBoxContainer>(page);
    // What stands on the page beside its rows of groups.
    for (QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (dynamic_cast<KGroupBoxContainer*>(child) == nullptr && child->isVisibleTo(page)) {
        CheckShown(child, page);
      }
    }
    for (KGroupBoxContainer* row : rows) {
      for (KControl* group : KControl::Components(row)) {
        if (dynamic_cast<KGroupBox*>(group) == nullptr || !group->isVisibleTo(page)) {
          continue;
        }
        SCOPED_TRACE("in the group \"" + static_cast<KGroupBox*>(group)->Caption().toStdString() +
                     "\"");
        EXPECT_LE(group->Width(), row->Width()) << "the group is wider than the page";
        row->ShowControl(group);
        QApplication::processEvents();
        CheckShown(group, page);
      }
    }
    for (KGroupBoxContainer* row : rows) {
      row->ScrollBar()->SetPos(0);
      row->ArrangeControls();
    }
    Screenshot(FindControl<KPanel>(*window, "pnlBottom"), (std::string(picture) + "_open").c_str());
  }
};

TEST_F(CaptionFitTest, EveryCaptionShowsWhole) {
  struct Case {
    const char* what;
    int page;
    // What shows the page's object; null: the page alone.
    std::function<void()> select;
    const char* picture;
  };
  auto create = [this](KCommand action) { return [this, action] { Execute(action); }; };
  const Case cases[] = {
      {"geometry creation buttons", KPageSet::GeometryButtons, nullptr, "fit_geometry_buttons"},
      {"surface", KPageSet::Surface, create(KCommand::CreateBox), "fit_surface"},
      {"camera creation buttons", KPageSet::CameraButtons, nullptr, "fit_camera_buttons"},
      {"light creation buttons", KPageSet::LightButtons, nullptr, "fit_light_buttons"},
      {"timeline", KPageSet::Timeline, nullptr, "fit_timeline"},
      {"scene", KPageSet::ScenePage, nullptr, "fit_scene"},
      {"extrude", KPageSet::Extrude, create(KCommand::CreateExtrudeLinear), "fit_extrude"},
      {"torus", KPageSet::Torus, create(KCommand::CreateTorus), "fit_torus"},
      {"cylinder", KPageSet::Cylinder, create(KCommand::CreateCylinder), "fit_cylinder"},
      {"box", KPageSet::Box, create(KCommand::CreateBox), "fit_box"},
      {"sphere", KPageSet::Sphere, create(KCommand::CreateSphere), "fit_sphere"},
      {"extruded sphere", KPageSet::ExtrudedSphere, create(KCommand::CreateExtrudedSphere),
       "fit_extruded_sphere"},
      {"plane", KPageSet::Plane, create(KCommand::CreatePlane), "fit_plane"},
      {"text", KPageSet::Text, create(KCommand::CreateText), "fit_text"},
      {"gear-wheel", KPageSet::Gear, create(KCommand::CreateGear), "fit_gear_wheel"},
      {"arrow", KPageSet::Arrow, create(KCommand::CreateArrow), "fit_arrow"},
      {"textured plane", KPageSet::TexturedPlane, create(KCommand::CreateTexturedPlane),
       "fit_textured_plane"},
      {"light", KPageSet::Light, create(KCommand::CreatePointLight), "fit_light"},
      {"target camera", KPageSet::Camera, create(KCommand::CreateTargetCamera), "fit_camera"},
      {"presentation camera", KPageSet::PresentationCamera,
       create(KCommand::CreatePresentationCamera), "fit_presentation_camera"},
      {"plain geometry", KPageSet::Geometry, [this] { Select(Import("3ds/polyhedron.3ds")); },
       "fit_plain_geometry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.select) {
      c.select();
    }
    CheckPage(c.page, c.picture);
  }
}

// The import options and the program's options dialogs, each shown beside
// the window.
TEST_F(CaptionFitTest, EveryCaptionOfTheDialogsShowsWhole) {
  TfrmImportGeometry* import = window->Objects().ImportDialog();
  ASSERT_NE(import, nullptr);
  TfrmOptions options(window.get());
  const std::pair<KModalForm*, const char*> dialogs[] = {{import, "fit_import_dialog"},
                                                         {&options, "fit_options_dialog"}};
  for (const auto& [dialog, picture] : dialogs) {
    SCOPED_TRACE(picture);
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, kEventMs));
    CheckShown(dialog->Client(), dialog->Client());
    Screenshot(dialog, picture);
    dialog->hide();
  }
}

// The clone pop-up of a light, whose name is the longest default one, as
// Ctrl+D opens it over the window: every caption whole, and the Clone button
// ready to be pressed.
TEST_F(CaptionFitTest, EveryCaptionOfTheClonePopUpShowsWhole) {
  Execute(KCommand::CreatePointLight);
  Execute(KCommand::CloneObject);
  ASSERT_TRUE(FindControl<KHintWindow>(*window, "wndClone")->isVisible());
  ASSERT_TRUE(
      QTest::qWaitForWindowExposed(FindControl<KHintWindow>(*window, "wndClone"), kEventMs));
  CheckShown(FindControl<KHintWindow>(*window, "wndClone"),
             FindControl<KHintWindow>(*window, "wndClone"));
  EXPECT_TRUE(FindControl<KButton>(*window, "btnCloneApply")->isEnabled());
  const QRect name = FindControl<KInnerEdit>(*window, "edtCloneName")->geometry();
  EXPECT_TRUE(FrameInside(static_cast<const KGroupBox*>(
                              FindControl<KInnerEdit>(*window, "edtCloneName")->parentWidget()))
                  .contains(name))
      << Text(name);
  Screenshot(FindControl<KHintWindow>(*window, "wndClone"), "fit_clone_popup");
  FindControl<KHintWindow>(*window, "wndClone")->HideWindow();
}

}  // namespace
