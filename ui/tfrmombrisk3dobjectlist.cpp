// The main window's scene object list: the panel, its pictures and the
// rebuild of its tree from the scene.
#include <QImage>
#include <algorithm>

#include "core/klog.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "platform/kbitmap.h"
#include "platform/kcanvas.h"
#include "scene/kscene.h"
#include "ui/controls/kimagebutton.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/kobjectlist.h"
#include "ui/controls/kpanel.h"
#include "ui/kactionenabledlink.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// The picture of a row's eye: an almond with its pupil, dim when the
// object is hidden. Pixel (0, 0) is the background, which the tree leaves
// out.
KBitmap EyePicture(bool visible, std::uint32_t background) {
  // A new QImage has undefined pixels, so the whole area is filled first. This also puts the
  // background into pixel (0, 0), which must not be drawn over later.
  QImage image(27, 23, QImage::Format_RGB32);
  KCanvas canvas(&image);
  canvas.SetBrushColor(background);
  canvas.FillRect(KRect{0, 0, 27, 23});
  const std::uint32_t line = visible ? 0x00C0FF : 0x5C5C5C;
  const std::uint32_t pupil = visible ? 0xFFFFFF : 0x7A7A7A;
  canvas.SetPenColor(line);
  // The clear brush leaves the inside of the outline as background. The solid one has to be back
  // before the pupil is filled. The pupil spans 12 to 16 and the outline 6 to 22, so both are
  // centred on 14.
  canvas.SetBrushStyle(KCanvas::BrushStyle::Clear);
  canvas.RoundRect(KRect{6, 7, 22, 16}, 10, 8);
  canvas.SetBrushStyle(KCanvas::BrushStyle::Solid);
  canvas.SetBrushColor(pupil);
  canvas.FillRect(KRect{12, 9, 16, 14});
  // The canvas works on image through a pointer, so all drawing must be finished before the image
  // is moved away.
  KBitmap bitmap(std::move(image));
  bitmap.SetTransparent(true);
  return bitmap;
}

// The tree keeps ids as int and the scene as unsigned, hence the cast. The search is linear and
// runs for each row, which is worth knowing for very large selections.
bool Contains(const std::vector<int>& ids, unsigned id) {
  return std::find(ids.begin(), ids.end(), static_cast<int>(id)) != ids.end();
}

QString Caption(const std::string& name) { return QString::fromLatin1(name.c_str()); }

}  // namespace

bool TfrmOmbrisk3D::CreateObjectListPanel(KPanel* panel) {
  // Adds six pictures, hidden before visible for each background. Starting from an empty list, 0
  // and 1 serve groups, 2 and 3 the instances inside groups, 4 and 5 the other rows. The rebuild
  // uses these numbers directly, so a change of order here must be followed there.
  for (std::uint32_t background : {0x3A3A3Au, 0x404040u, 0x454545u}) {
    ilObjectVisibility->Add(EyePicture(false, background));
    ilObjectVisibility->Add(EyePicture(true, background));
  }
  objectList = new KObjectList(panel);
  objectList->SetCaption("Scene objects list");
  // Leaves a margin of 5 on each side: a panel 300 wide gives a list 290 wide. The anchors then
  // tie all four edges to the panel.
  objectList->SetBounds(5, 5, panel->Width() - 10, panel->Height() - 10);
  objectList->SetAnchors(KAlignment::AnchorLeft | KAlignment::AnchorTop | KAlignment::AnchorRight |
                         KAlignment::AnchorBottom);
  objectList->setMinimumWidth(170);
  KImageTreeView* tree = objectList->Tree();
  // The tree gets a plain pointer, and the picture list stays with the window, so it must remain
  // alive as long as the tree draws.
  tree->SetImages(ilObjectVisibility.get());
  tree->SetEnableMultiSelect(true);
  tree->OnImageClick = [this](KControl*, int id) {
    ObjectListImageClick(static_cast<unsigned>(id));
  };
  tree->OnSelectionChange = [this](KControl*, int id) {
    ObjectListSelectionChange(static_cast<unsigned>(id));
  };
  tree->OnAddMultiSelect = [this](KControl*, int id) {
    ObjectListAddMultiSelect(static_cast<unsigned>(id));
  };
  tree->OnRemoveMultiSelect = [this](KControl*, int id) {
    ObjectListRemoveMultiSelect(static_cast<unsigned>(id));
  };
  tree->OnDblClick = [this](KControl*) { ShowRenamePopup(); };

  // The footer's buttons, from the right.
  struct FooterButton {
    const char* action;
    int firstImage;
  };
  const FooterButton buttons[] = {{"actionDeleteObject", 21061},
                                  {"actionCloneObject", 21105},
                                  {"actionModifyGeometryGroup", 21118},
                                  {"actionUngroupGeometry", 21122},
                                  {"actionGroupGeometry", 21114}};
  int right = 0;
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    auto* button = new KImageButton(objectList);
    // Each button takes four pictures with consecutive ids, starting at firstImage: the first one
    // loads 21061 to 21064.
    const int id = buttons[i].firstImage;
    button->LoadImages(id, id + 1, id + 2, id + 3);
    KAction* action = Action(buttons[i].action);
    action->SetEnabled(false);
    button->SetAction(action);
    // The links are kept in a member so that they outlive this function. Each one ties a button to
    // the action assigned to it just before.
    objectButtonLinks.push_back(std::make_unique<KActionEnabledLink>(button, action));
    objectButtons[i] = button;
    const int w = button->Width();
    const int h = button->Height();
    // The first button is placed from the list's right edge, the others from the left edge of the
    // one before. With a list 290 wide and buttons 24 wide, the left edges are 249, then 225
    // without a gap, then 199 with a gap of 2.
    if (i == 0) {
      button->SetBounds(objectList->Width() - w - 17, objectList->Height() - h - 1, w, h);
    } else {
      button->SetBounds(right - w - (i == 1 ? 0 : 2), objectList->Height() - h, w, h);
    }
    right = button->Left();
    button->SetAnchors(KAlignment::AnchorRight | KAlignment::AnchorBottom);
  }
  return true;
}

void TfrmOmbrisk3D::RebuildObjectList() {
  KImageTreeView* tree = objectList->Tree();
  std::vector<int> expanded;
  // The open rows are known to the tree alone and must be read before Clear removes them. The
  // selection is taken from the scene, which decides what is marked.
  tree->GetExpandedIDs(expanded);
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
      // A grouped instance is left out here because it appears below its group, through the
      // group's ChildIds. The same goes for nested groups in the next loop.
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
      // The setting belongs to the tree and not to a row, so it is set again before each group's
      // row is added, from the ids read before the clearing.
      tree->SetAutoExpand(Contains(expanded, id));
      const int picture = group->Parameters.Visible ? 1 : 0;
      KImageTreeViewItem* row = tree->AddItem(picture, picture, Caption(group->Parameters.Name),
                                              Contains(selected, id), static_cast<int>(id), true);
      // Starts a new path for each top-level group, holding just that group's id, and the vector
      // is reused.
      path.assign(1, id);
      AddObjectListChildren(row, group->Parameters.ChildIds, expanded, selected, path);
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
  // The loops leave the setting at whatever the last group needed, so it is put back to true for
  // later additions.
  tree->SetAutoExpand(true);
  tree->EndUpdate();
  UpdateObjectActions();
}

// path holds the groups from the root row down to this one: a member that
// leads back into one of them (a damaged document) is left out, so the
// walk always ends.
void TfrmOmbrisk3D::AddObjectListChildren(KImageTreeViewItem* parent,
                                          const std::vector<std::uint32_t>& ids,
                                          const std::vector<int>& expanded,
                                          const std::vector<int>& selected,
                                          std::vector<unsigned>& path) {
  KImageTreeView* tree = objectList->Tree();
  // A member id that is neither an instance nor a group is passed over without a row.
  for (std::uint32_t id : ids) {
    if (const KGeometryInstance* instance = scene->GetGeometryInstance(id)) {
      const int picture = instance->Parameters.Visible ? 3 : 2;
      tree->AddChildItem(parent, picture, picture, Caption(instance->Parameters.Name),
                         Contains(selected, id), static_cast<int>(id), true);
    } else if (const KGeometryGroup* group = scene->GetGeometryGroup(id)) {
      // If group 3 holds 8 and 8 holds 3, the path at the inner 3 is {3, 8}: the id is found,
      // logged and skipped. The path covers ancestors only, so one group listed under two separate
      // parents still gets two rows.
      if (std::find(path.begin(), path.end(), id) != path.end()) {
        WriteErrorLog("TfrmOmbrisk3D::AddObjectListChildren Group %u is its own member", id);
        continue;
      }
      tree->SetAutoExpand(Contains(expanded, id));
      const int picture = group->Parameters.Visible ? 1 : 0;
      KImageTreeViewItem* row =
          tree->AddChildItem(parent, picture, picture, Caption(group->Parameters.Name),
                             Contains(selected, id), static_cast<int>(id), true);
      // The id is on the path just while the group's own members are walked. Without the pop, a
      // later sibling that holds the same group would be taken for a loop.
      path.push_back(id);
      AddObjectListChildren(row, group->Parameters.ChildIds, expanded, selected, path);
      path.pop_back();
    }
  }
}
