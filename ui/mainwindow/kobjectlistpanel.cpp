/*
 * Fills a tree with the scene's objects and turns clicks in the tree into changes of the scene.
 * The scene holds the state: a rebuild empties the tree and reads names, visibility, grouping and
 * selection again, while the handlers pass an object's id back to the scene and leave the rows as
 * they are. What is read back from the tree is the set of expanded groups. Create has to run
 * before anything that touches the tree, and CreateRenamePopup before the first double click,
 * since the handlers use those controls directly. The rename pop-up holds the action shortcuts
 * suspended while it is open.
 */
#include "ui/mainwindow/kobjectlistpanel.h"

#include <QImage>
#include <algorithm>

#include "core/klog.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "platform/kactionenabledlink.h"
#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kpanel.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kpopupcontrols.h"
#include "ui/pages/kcommand.h"

namespace {

// The picture of a row's eye: an almond with its pupil, dim when the
// object is hidden. Pixel (0, 0) is the background, which the tree leaves
// out.
KBitmap EyePicture(bool visible, std::uint32_t background) {
  // A QImage made from a size starts with undefined pixels, so the whole area is filled with the
  // background before anything is drawn.
  QImage image(27, 23, QImage::Format_RGB32);
  KCanvas canvas(&image);
  canvas.SetBrushColor(background);
  canvas.FillRect(KRect{0, 0, 27, 23});
  const std::uint32_t line = visible ? 0x00C0FF : 0x5C5C5C;
  const std::uint32_t pupil = visible ? 0xFFFFFF : 0x7A7A7A;
  canvas.SetPenColor(line);
  // With a clear brush the rounded outline leaves the background showing inside it. The solid
  // style has to come back before the pupil is filled.
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  canvas.RoundRect(KRect{6, 7, 22, 16}, 10, 8);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(pupil);
  canvas.FillRect(KRect{12, 9, 16, 14});
  KBitmap bitmap(std::move(image));
  bitmap.SetTransparent(true);
  return bitmap;
}

// The tree works with int ids and the scene with unsigned ones, so the id is cast before it is
// compared. The search is linear and runs once or twice for a row.
bool Contains(const std::vector<int>& ids, unsigned id) {
  return std::find(ids.begin(), ids.end(), static_cast<int>(id)) != ids.end();
}

QString Caption(const std::string& name) { return KUnicodeText::ToQString(name); }

}  // namespace

// 27 by 23 is also the size EyePicture draws, so the two have to change together.
KObjectListPanel::KObjectListPanel(KMainWindowHost& host)
    : host_(host), ilObjectVisibility_(std::make_unique<KImageList>(27, 23)) {}

// Defined here, where KImageList and KActionEnabledLink are complete types. The header just
// declares them, and a unique_ptr can't delete an incomplete type.
KObjectListPanel::~KObjectListPanel() = default;

bool KObjectListPanel::Create(KPanel* panel) {
  // The order sets the picture numbers the rows use: twice the background's place, plus one when
  // visible. A visible object inside a group has the second background, so its picture is 1 * 2 +
  // 1 = 3. Another order here would show wrong eyes without any error.
  for (std::uint32_t background : {0x3A3A3Au, 0x404040u, 0x454545u}) {
    ilObjectVisibility_->Add(EyePicture(false, background));
    ilObjectVisibility_->Add(EyePicture(true, background));
  }
  objectList_ = new KObjectList(panel);
  objectList_->SetCaption("Scene objects list");
  objectList_->SetBounds(5, 5, panel->Width() - 10, panel->Height() - 10);
  objectList_->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
                          KAlignment::AnchorBottom);
  objectList_->setMinimumWidth(170);
  objectList_->setObjectName("objectList");
  KImageTreeView* tree = objectList_->Tree();
  // The tree is given a plain pointer; the panel keeps the image list and has to hold it for as
  // long as the tree draws from it.
  tree->SetImages(ilObjectVisibility_.get());
  tree->SetEnableMultiSelect(true);
  tree->OnImageClick = [this](KControl*, int id) { ImageClick(static_cast<unsigned>(id)); };
  tree->OnSelectionChange = [this](KControl*, int id) {
    SelectionChange(static_cast<unsigned>(id));
  };
  tree->OnAddMultiSelect = [this](KControl*, int id) { AddMultiSelect(static_cast<unsigned>(id)); };
  tree->OnRemoveMultiSelect = [this](KControl*, int id) {
    RemoveMultiSelect(static_cast<unsigned>(id));
  };
  tree->OnDblClick = [this](KControl*) { ShowRenamePopup(); };
  // Delete in the list deletes the selection, as in the views.
  tree->OnKeyDown = [this](KControl*, int key, int) {
    if (key == Qt::Key_Delete) host_.Action(KCommand::DeleteObject)->Execute();
  };

  // The footer's buttons, from the right.
  const std::vector<const KCommandEntry*> buttons = CommandsOnBar(KToolBarId::ObjectListFooter);
  int right = 0;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* button = new KImageButton(objectList_);
    const int id = buttons[i]->button.firstImage;
    // A button takes four pictures in a row from its first one, so a first image of 40 loads 40 to
    // 43.
    button->LoadImages(id, id + 1, id + 2, id + 3);
    KAction* action = host_.Action(buttons[i]->id);
    button->SetAction(action);
    // The link is stored in the panel because it works for the button only as long as it exists.
    objectButtonLinks_.push_back(std::make_unique<KActionEnabledLink>(button, action));
    const int w = button->Width();
    const int h = button->Height();
    // The first button keeps 17 pixels free at the right edge and sits one pixel higher than the
    // rest. Each later one is placed from the left edge of the button before it, with no gap for
    // the second and 2 pixels from the third on. In a list 300 wide with buttons of 20, the left
    // edges are 263, 243, 221 and 199.
    if (i == 0) {
      button->SetBounds(objectList_->Width() - w - 17, objectList_->Height() - h - 1, w, h);
    } else {
      button->SetBounds(right - w - (i == 1 ? 0 : 2), objectList_->Height() - h, w, h);
    }
    right = button->Left();
    button->SetAnchors(KAlignment::AnchorRight | KAlignment::AnchorBottom);
  }
  return true;
}

// Rebuilds the tree whole and then refreshes the command states. Without a scene the tree is left
// empty.
void KObjectListPanel::RebuildObjectList() {
  KImageTreeView* tree = objectList_->Tree();
  std::vector<int> expanded;
  // Has to be read before Clear, which takes the rows and their expanded state away.
  tree->GetExpandedIDs(expanded);
  const KScene* scene = host_.Scene();
  std::vector<int> selected;
  if (scene && scene->Selection().HasSingle()) {
    selected.push_back(static_cast<int>(scene->Selection().GetId()));
  } else if (scene && scene->Selection().HasMulti()) {
    selected.assign(scene->Selection().GetIds().begin(), scene->Selection().GetIds().end());
  }
  tree->BeginUpdate();
  tree->Clear();
  if (scene) {
    for (const auto& [id, instance] : scene->Objects().Instances()) {
      // Members of a group are left out at the root, here and in the loop over groups, because
      // AddChildren adds them under their group. Otherwise they would be listed twice.
      if (!instance->Parameters.InGroup) {
        const int picture = instance->Parameters.Visible ? 5 : 4;
        tree->AddItem(picture, picture, Caption(instance->Parameters.Name), Contains(selected, id),
                      static_cast<int>(id), true);
      }
    }
    std::vector<unsigned> path;
    for (const auto& [id, group] : scene->Objects().Groups()) {
      if (group->Parameters.InGroup) {
        continue;
      }
      // Set before the group's row and children are added, so that a group comes back expanded
      // only if its id was expanded before the rebuild.
      tree->SetAutoExpand(Contains(expanded, id));
      const int picture = group->Parameters.Visible ? 1 : 0;
      KImageTreeViewItem* row = tree->AddItem(picture, picture, Caption(group->Parameters.Name),
                                              Contains(selected, id), static_cast<int>(id), true);
      // Each root group starts a new path that holds just itself, so one vector serves them all
      // without carrying over ids.
      path.assign(1, id);
      AddChildren(row, group->Parameters.ChildIds, expanded, selected, path);
    }
    for (const auto& [id, light] : scene->Objects().Lights()) {
      const int picture = light->Parameters.Visible ? 5 : 4;
      tree->AddItem(picture, picture, Caption(light->Parameters.Name), Contains(selected, id),
                    static_cast<int>(id), false);
    }
    for (const auto& [id, camera] : scene->Objects().Cameras()) {
      const int picture = camera->Parameters.Visible ? 5 : 4;
      tree->AddItem(picture, picture, Caption(camera->Parameters.Name), Contains(selected, id),
                    static_cast<int>(id), false);
    }
  }
  // The loops leave this at the value of the last group they added, so it is put back on for
  // whatever uses the tree next.
  tree->SetAutoExpand(true);
  tree->EndUpdate();
  host_.UpdateCommandStates();
}

// path holds the groups from the root row down to this one: a member that
// leads back into one of them (a damaged document) is left out, so the
// walk always ends.
void KObjectListPanel::AddChildren(KImageTreeViewItem* parent,
                                   const std::vector<std::uint32_t>& ids,
                                   const std::vector<int>& expanded,
                                   const std::vector<int>& selected, std::vector<unsigned>& path) {
  // Used without a null check: the rebuild calls this only when there is a scene, and the
  // recursion stays inside that call.
  const KScene* scene = host_.Scene();
  KImageTreeView* tree = objectList_->Tree();
  for (std::uint32_t id : ids) {
    // An id that is neither an instance nor a group gets no row.
    if (const KGeometryInstance* instance = scene->GetGeometryInstance(id)) {
      const int picture = instance->Parameters.Visible ? 3 : 2;
      tree->AddChildItem(parent, picture, picture, Caption(instance->Parameters.Name),
                         Contains(selected, id), static_cast<int>(id), true);
    } else if (const KGeometryGroup* group = scene->GetGeometryGroup(id)) {
      // Suppose group 3 holds 7 and 7 holds 3. The path is 3, then 3 and 7, and the second 3 is
      // found in it, logged and skipped. Only the groups above count, so a group met again in a
      // separate branch is still shown.
      if (std::find(path.begin(), path.end(), id) != path.end()) {
        WriteErrorLog("KObjectListPanel::AddChildren Group %u is its own member", id);
        continue;
      }
      tree->SetAutoExpand(Contains(expanded, id));
      const int picture = group->Parameters.Visible ? 1 : 0;
      KImageTreeViewItem* row =
          tree->AddChildItem(parent, picture, picture, Caption(group->Parameters.Name),
                             Contains(selected, id), static_cast<int>(id), true);
      path.push_back(id);
      AddChildren(row, group->Parameters.ChildIds, expanded, selected, path);
      // Taken off again so that the next member is checked against its own ancestors and not
      // against its siblings.
      path.pop_back();
    }
  }
}

// Goes from scene to tree only. Without a scene the tree keeps the selection it has.
void KObjectListPanel::SelectFromScene() {
  const KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  if (scene->Selection().HasSingle()) {
    objectList_->Tree()->SelectID(static_cast<int>(scene->Selection().GetId()));
  } else if (scene->Selection().HasMulti()) {
    std::vector<int> ids(scene->Selection().GetIds().begin(), scene->Selection().GetIds().end());
    objectList_->Tree()->SelectIDs(ids);
  } else {
    // Nothing is selected in the scene, so the tree is given -1 in place of an object's id.
    objectList_->Tree()->SelectID(-1);
  }
}

void KObjectListPanel::SelectionChange(unsigned id) {
  host_.BounceFocus();
  if (KScene* scene = host_.Scene()) {
    scene->SelectObject(id, nullptr);
  }
}

void KObjectListPanel::AddMultiSelect(unsigned id) {
  host_.BounceFocus();
  if (KScene* scene = host_.Scene()) {
    scene->AddToSelection(id, nullptr);
  }
}

void KObjectListPanel::RemoveMultiSelect(unsigned id) {
  host_.BounceFocus();
  if (KScene* scene = host_.Scene()) {
    scene->RemoveFromSelection(id, nullptr);
  }
}

// Flips the visibility of the object whose eye was clicked, whether or not it is selected. Clicks
// are ignored while the host is updating. The id is tried as each kind in turn, and one that fits
// none changes nothing.
void KObjectListPanel::ImageClick(unsigned id) {
  KScene* scene = host_.Scene();
  if (scene == nullptr || host_.Updating()) {
    return;
  }
  if (KGeometryInstance* instance = scene->GetGeometryInstance(id)) {
    instance->SetVisible(!instance->Parameters.Visible, true);
  } else if (KLight* light = scene->Objects().Find<KLight>(id)) {
    light->SetVisible(!light->Parameters.Visible, true);
  } else if (KCamera* camera = scene->Objects().Find<KCamera>(id)) {
    camera->SetVisible(!camera->Parameters.Visible, true);
  } else if (KGeometryGroup* group = scene->GetGeometryGroup(id)) {
    group->SetVisible(!group->Parameters.Visible, true);
  }
}

void KObjectListPanel::ShowRenamePopup() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  // A pop-up that is opened again keeps the suspension it holds. A second emplace would first
  // destroy that one and then take a new one.
  if (!renameSuspension_.has_value()) {
    renameSuspension_.emplace();
  }
  // Stays null when the selection is none of the four kinds; the edit then keeps its former text.
  const std::string* name = nullptr;
  if (const KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    name = &instance->Parameters.Name;
  } else if (const KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    name = &group->Parameters.Name;
  } else if (const KLight* light = scene->GetSelected<KLight>()) {
    name = &light->Parameters.Name;
  } else if (const KCamera* camera = scene->GetSelected<KCamera>()) {
    name = &camera->Parameters.Name;
  }
  if (name != nullptr) {
    edtRenameName_->SetTextQuietly(KUnicodeText::ToQString(*name));
  }
  host_.ShowCentred(wndRename_);
}

// Gives the typed name to the object that is selected at this moment, which is looked up anew and
// not remembered from when the pop-up opened. The tree's row is not touched here.
void KObjectListPanel::CommitRename() {
  wndRename_->HideWindow();
  // The hide handler may have reset this already; resetting an empty optional does nothing, so the
  // shortcuts are still given back once.
  renameSuspension_.reset();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  const std::string name = KUnicodeText::FromQString(edtRenameName_->text());
  if (KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    instance->SetName(name, true);
  } else if (KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    group->SetName(name, true);
  } else if (KLight* light = scene->GetSelected<KLight>()) {
    light->SetName(name, true);
  } else if (KCamera* camera = scene->GetSelected<KCamera>()) {
    camera->SetName(name, true);
  }
}

// Makes the pop-up once, as a child of the window. ShowRenamePopup fills the edit made here and
// CommitRename reads it.
void KObjectListPanel::CreateRenamePopup() {
  wndRename_ = new KHintWindow(host_.Window());
  wndRename_->resize(375, 95);
  KGroupBox* rename = KPopupControls::Group(wndRename_, "Change object name", 10, 10, 350, 70);
  KLabel* renameLabel = KPopupControls::Label(rename, "Name in scene", 24, 20);
  edtRenameName_ =
      KPopupControls::Edit(rename, 24 + KPopupControls::FitLabel(renameLabel) + 2, 20, 200);
  btnRenameChange_ = new KButton(rename);
  btnRenameChange_->SetCaption("Change");
  // Centred in the group's width of 350, so a button 70 wide starts at 140. Its top is 40, which
  // is the edit's top of 20 plus 16 and a gap of 4.
  btnRenameChange_->SetBounds((350 - btnRenameChange_->Width()) / 2, 20 + 16 + 4,
                              btnRenameChange_->Width(), btnRenameChange_->Height());
  btnRenameChange_->OnClick = [this](KControl*) { CommitRename(); };
  // Enter renames, in the edit or on the button.
  wndRename_->OnApply = [this](KControl*) { CommitRename(); };
  // Every way the pop-up goes (the focus leaving it, a hide from code or by
  // the pop-up itself) gives the shortcuts back, once.
  wndRename_->OnExit = [this](KControl*) { renameSuspension_.reset(); };
  wndRename_->OnHide = [this](KControl*) { renameSuspension_.reset(); };

  wndRename_->setObjectName("wndRename");
  edtRenameName_->setObjectName("edtRenameName");
  btnRenameChange_->setObjectName("btnRenameChange");
}
