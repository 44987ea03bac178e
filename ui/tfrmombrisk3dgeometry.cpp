// The main window's commands that make, remove, clone and group objects:
// the create commands of every kind, Delete object, the clone pop-up and
// the modify-group pop-up.
#include <QApplication>
#include <QFileInfo>
#include <QString>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "core/klogcapture.h"
#include "history/khistory.h"
#include "import/kimport.h"
#include "import/kimportoptions.h"
#include "import/kimportquestions.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "platform/kaction.h"
#include "platform/kprompter.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kradiobutton.h"
#include "ui/kprogressdialog.h"
#include "ui/pages/kpageset.h"
#include "ui/tfrmimportgeometry.h"
#include "ui/tfrmmaterialname.h"
#include "ui/tfrmombrisk3d.h"

namespace {

// The action must exist, as it is dereferenced at once: a name in this file that matches no action
// stops the program here and not at the click.
void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

// The create commands: the action, the creator type (geometry) or the kind
// (lights, cameras) and the default name the scene numbers.
enum class CreateKind { Geometry, Light, Camera };
// How type is read depends on kind: 1 is the radial extrude among the geometry rows, but the
// directional light among the lights and the target camera among the cameras.
struct CreateRow {
  const char* action;
  CreateKind kind;
  int type;
  const char* name;
};
// One row makes one command, and BindGeometryCommands does the rest. The order of the rows has no
// effect, but the action must be registered under the same name before the binding runs.
constexpr CreateRow kCreateRows[] = {
    {"actionCreateExtrudeRadial", CreateKind::Geometry, 1, "Radial extrude"},
    {"actionCreateExtrudeLinear", CreateKind::Geometry, 2, "Linear extrude"},
    {"actionCreateTorus", CreateKind::Geometry, 3, "Torus"},
    {"actionCreateCylinder", CreateKind::Geometry, 4, "Cylinder"},
    {"actionCreateBox", CreateKind::Geometry, 5, "Box"},
    {"actionCreateSphere", CreateKind::Geometry, 6, "Sphere"},
    {"actionCreatePlane", CreateKind::Geometry, 7, "Plane"},
    {"actionCreateText", CreateKind::Geometry, 8, "Text"},
    {"actionCreateGear", CreateKind::Geometry, 9, "Gear-wheel"},
    {"actionCreateArrow", CreateKind::Geometry, 10, "Arrow"},
    {"actionCreateExtrudedSphere", CreateKind::Geometry, 11, "Extruded sphere"},
    {"actionCreateTexturedPlane", CreateKind::Geometry, 12, "Textured plane"},
    {"actionCreatePointLight", CreateKind::Light, 0, "Point light"},
    {"actionCreateDirectionalLight", CreateKind::Light, 1, "Directional light"},
    {"actionCreateFreeCamera", CreateKind::Camera, 0, "Free camera"},
    {"actionCreateTargetCamera", CreateKind::Camera, 1, "Target camera"},
    {"actionCreatePhotoTargetCamera", CreateKind::Camera, 2, "Photo target"},
    {"actionCreatePresentationCamera", CreateKind::Camera, 3, "Presentation camera"},
};

// Names are held as one byte per character. CloneOptionsApply converts back with toLatin1, so a
// name that passes through the edit box unchanged keeps its bytes.
QString Caption(const std::string& name) { return QString::fromLatin1(name.c_str()); }

// The import's questions for the user, through the prompter: the image a
// model names but that is not beside it, and the loader's notes. Once the
// user cancels the image question no more images are asked for in that
// import.
class PrompterImportQuestions : public KImportQuestions {
 public:
  // The owner is just the parent for the dialogs and is not deleted here. It has to live as long
  // as the import runs.
  explicit PrompterImportQuestions(QWidget* owner) : owner_(owner) {}
  bool ChooseImage(const std::string& fileName, std::string& chosenPath) override {
    if (cancelled_) {
      return false;
    }
    KPrompter::FileRequest request;
    request.filter =
        "All supported images|*.jpg;*.png;*.bmp|JPG images|*.jpg|PNG images|*.png|BMP "
        "images|*.bmp";
    request.fileName = fileName;
    request.mustExist = true;
    if (!Prompter().ChooseFile(request, owner_, chosenPath)) {
      cancelled_ = true;
      return false;
    }
    return true;
  }
  // The leading :: is needed: without it the lookup would stop at this member, which takes one
  // argument, and the free function would not be found.
  void ShowInformation(const std::string& text) override { ::ShowInformation(text, owner_); }

 private:
  QWidget* owner_;
  // Never set back. ImportGeometryExecute makes a new object for each import, and so the next
  // import asks again.
  bool cancelled_ = false;
};

constexpr const char* kImportFilter =
    "All supported formats|*.3ds;*.stl;*.lwo;*.x;*.dae|3D Studio file|*.3ds|STL binary "
    "file|*.stl|Lightwave object|*.lwo|DirectX file|*.x|Collada|*.dae";

}  // namespace

// Meant to run once, when the actions and the pop-ups' controls exist: it also creates the import
// and material name dialogs, and a second call would create them again.
void TfrmOmbrisk3D::BindGeometryCommands() {
  for (const CreateRow& row : kCreateRows) {
    // Captured by value, so the handler does not hold a reference to the loop variable. The text
    // pointers inside the row stay valid because they point to string literals.
    const CreateRow r = row;
    Bind(Action(r.action), [this, r] {
      switch (r.kind) {
        case CreateKind::Geometry:
          CreatePrimitive(static_cast<KGeometryResourceCreatorType>(r.type), r.name);
          break;
        case CreateKind::Light:
        case CreateKind::Camera:
          // Lights and cameras share one call: the flag is true for a camera row, and type is
          // passed on as the number within that kind.
          CreateLightOrCamera(r.kind == CreateKind::Camera, r.type, r.name);
          break;
      }
    });
  }
  Bind(Action("actionDeleteObject"), [this] { DeleteObjectExecute(); });
  Bind(Action("actionCloneObject"), [this] { CloneObjectExecute(); });
  Bind(Action("actionGroupGeometry"), [this] { GroupGeometryExecute(); });
  Bind(Action("actionUngroupGeometry"), [this] { UngroupGeometryExecute(); });
  Bind(Action("actionModifyGeometryGroup"), [this] { ModifyGeometryGroupExecute(); });
  Bind(Action("actionImportGeometry"), [this] { ImportGeometryExecute(); });
  frmImportGeometry = new TfrmImportGeometry(this);
  Bind(Action("actionCreateSurface"), [this] { CreateSurfaceExecute(); });
  Bind(Action("actionCopySurface"), [this] { CopySurfaceExecute(); });
  Bind(Action("actionDeleteSurface"), [this] { DeleteSurfaceExecute(); });
  Bind(Action("actionSwitchMaterialAndGeometry"), [this] { SwitchMaterialAndGeometryExecute(); });
  frmMaterialName = new TfrmMaterialName(this);
  // Sets the copy and delete surface actions to match the scene at start, before any change of the
  // current surface could do it.
  UpdateSurfaceActions();

  // The clone pop-up.
  btnCloneApply->OnClick = [this](KControl*) { CloneOptionsApply(); };
  // Character 13, the Enter key, applies the clone just as the button does. It returns false for
  // that key and true for the rest.
  edtCloneName->OnKeyPress = [this](QChar& c) {
    if (c.unicode() == 13) {
      CloneOptionsApply();
      return false;
    }
    return true;
  };
  rbDuplicateClone->OnClick = [this](KControl*) { CloneOptionsChanged(); };
  rbDuplicateCopy->OnClick = [this](KControl*) { CloneOptionsChanged(); };
  // Every way the pop-up goes gives the shortcuts back, once.
  wndClone->OnExit = [this](KControl*) { cloneSuspension.reset(); };
  // Both events may come for one closing, and CloneOptionsApply resets the suspension as well.
  // Resetting an empty optional does nothing, so the order in which they arrive does not matter.
  wndClone->OnHide = [this](KControl*) { cloneSuspension.reset(); };

  // The modify-group pop-up.
  for (KImageListBox* list : {lbGroupMembers, lbSceneObjects, lbSceneGroups}) {
    // The same handler serves the three lists, because each button's state is worked out again
    // from all of them.
    list->OnChange = [this](KControl*) { UpdateGroupMemberButtons(); };
  }
  btnAddObjectToGroup->OnClick = [this](KControl*) { AddGroupMemberObject(); };
  btnRemoveFromGroup->OnClick = [this](KControl*) { RemoveGroupMember(); };
  btnAddGroupToGroup->OnClick = [this](KControl*) { AddGroupMemberGroup(); };
  btnGroupApply->OnClick = [this](KControl*) { ApplyGroupMembers(); };
  wndGroup->OnExit = [this](KControl*) { groupSuspension.reset(); };
  wndGroup->OnHide = [this](KControl*) { groupSuspension.reset(); };
}

void TfrmOmbrisk3D::CreateLightOrCamera(bool camera, int kind, const char* name) {
  BounceFocus();
  if (!scene) {
    return;
  }
  if (camera) {
    scene->CreateCamera(kind, name);
  } else {
    scene->CreateLight(kind, name);
  }
  // The commands in this file refresh the undo actions after they change the scene, so that undo
  // and redo match the history.
  UpdateUndoActions();
}

void TfrmOmbrisk3D::DeleteObjectExecute() {
  BounceFocus();
  if (!scene) {
    return;
  }
  scene->DeleteSelection();
  UpdateUndoActions();
}

// Clone --------------------------------------------------------------------

void TfrmOmbrisk3D::CloneObjectExecute() {
  // Prepares and shows the pop-up without touching the scene. The clone itself is made by
  // CloneOptionsApply, so leaving the pop-up in another way changes nothing.
  BounceFocus();
  if (!scene) {
    return;
  }
  // If the command comes again while the pop-up is open, the suspension in force is kept: emplace
  // would destroy it and build another.
  if (!cloneSuspension.has_value()) {
    cloneSuspension.emplace();
  }
  rbSplinesDuplicate->SetChecked(true);
  rbDuplicateClone->SetChecked(true);
  // Proposes the selected object's own name. When none of the four kinds matches, the box keeps
  // the text it had.
  if (const KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    edtCloneName->SetTextQuietly(Caption(instance->Parameters.Name));
  } else if (const KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    edtCloneName->SetTextQuietly(Caption(group->Parameters.Name));
  } else if (const KLight* light = scene->GetSelected<KLight>()) {
    edtCloneName->SetTextQuietly(Caption(light->Parameters.Name));
  } else if (const KCamera* camera = scene->GetSelected<KCamera>()) {
    edtCloneName->SetTextQuietly(Caption(camera->Parameters.Name));
  }
  // The radio buttons have just been set from code, so the surface choices are brought into line
  // here and do not depend on a click.
  CloneOptionsChanged();
  // Centres the pop-up in the central widget, or in the window if there is none. A 300 by 200
  // pop-up over an area of 1200 by 800 goes to (450, 300).
  const QWidget* client = centralWidget();
  const int width = client != nullptr ? client->width() : this->width();
  const int height = client != nullptr ? client->height() : this->height();
  wndClone->ShowAt((width - wndClone->width()) / 2, (height - wndClone->height()) / 2);
}

// How surfaces are treated matters only when geometry is copied, so the two choices are enabled
// for an instance or a group with "copy" checked. For a light or a camera they stay disabled.
void TfrmOmbrisk3D::CloneOptionsChanged() {
  const bool meshes =
      scene && (scene->GetSelected<KGeometryInstance>() || scene->GetSelected<KGeometryGroup>());
  const bool enable = meshes && rbDuplicateCopy->Checked();
  rbSurfaceClone->SetEnabled(enable);
  rbSurfaceCopy->SetEnabled(enable);
}

// Builds the bit set for CloneSelectedObject. Duplicated splines, copied geometry and cloned
// surfaces together give three flags. The surface choice counts only inside the copy branch, so a
// button still checked from before has no effect on a plain clone.
int TfrmOmbrisk3D::CloneFlags() const {
  int flags = 0;
  if (rbSplinesDuplicate->Checked()) {
    flags |= KScene::CloneDuplicateSplines;
  }
  if (rbSplinesCurrentOnly->Checked()) {
    flags |= KScene::CloneCurrentPositionKeys;
  }
  if (rbDuplicateCopy->Checked()) {
    flags |= KScene::CloneCopyGeometry;
    if (rbSurfaceClone->Checked()) {
      flags |= KScene::CloneShareSurfaces;
    }
  }
  return flags;
}

void TfrmOmbrisk3D::CloneOptionsApply() {
  // The pop-up goes first and the shortcuts come back even if there is no scene. The name and the
  // options can still be read from the hidden controls.
  wndClone->HideWindow();
  cloneSuspension.reset();
  if (!scene) {
    return;
  }
  const std::string name = edtCloneName->text().toLatin1().toStdString();
  scene->CloneSelectedObject(name, CloneFlags());
  UpdateUndoActions();
}

// Grouping -----------------------------------------------------------------

void TfrmOmbrisk3D::GroupGeometryExecute() {
  BounceFocus();
  if (scene) {
    scene->GroupSelection();
    UpdateUndoActions();
  }
}

void TfrmOmbrisk3D::UngroupGeometryExecute() {
  BounceFocus();
  if (scene) {
    scene->UngroupSelection();
    UpdateUndoActions();
  }
}

void TfrmOmbrisk3D::ModifyGeometryGroupExecute() {
  BounceFocus();
  // The command needs a single group as the selection. With anything else, or without a scene, it
  // ends before a list is touched.
  const KGeometryGroup* selected = scene ? scene->GetSelected<KGeometryGroup>() : nullptr;
  if (selected == nullptr) {
    return;
  }
  // The selected group and every group above it: none of them may become
  // a member, or the group would end up inside itself. A damaged chain
  // that loops ends at the first group seen twice.
  std::set<unsigned> excluded{selected->Id};
  // Climbs by parent id until 0. For group 7 inside 5 inside 2 the set becomes {7, 5, 2}. The
  // insert fails on an id already seen, which ends a loop, and a parent id without a group counts
  // as 0.
  for (unsigned parent = selected->Parameters.ParentGroupId;
       parent != 0 && excluded.insert(parent).second;) {
    const KGeometryGroup* group = scene->GetGeometryGroup(parent);
    parent = group != nullptr ? group->Parameters.ParentGroupId : 0;
  }
  if (!groupSuspension.has_value()) {
    groupSuspension.emplace();
  }
  // The lists are filled between BeginUpdate and EndUpdate, which must stay paired for all three.
  // Clearing removes what the last opening left.
  for (KImageListBox* list : {lbGroupMembers, lbSceneObjects, lbSceneGroups}) {
    list->BeginUpdate();
    list->Clear();
  }
  for (const auto& [id, instance] : scene->Objects().Instances()) {
    const unsigned parent = instance->Parameters.ParentGroupId;
    // Parent 0 means the object is in no group and can be offered. Members of some other group
    // appear in none of the lists, so they cannot be taken from it here.
    if (parent == 0) {
      lbSceneObjects->AddItem(-1, -1, static_cast<int>(id), Caption(instance->Parameters.Name));
    } else if (parent == selected->Id) {
      lbGroupMembers->AddItem(-1, -1, static_cast<int>(id), Caption(instance->Parameters.Name));
    }
  }
  for (const auto& [id, group] : scene->Objects().Groups()) {
    // Leaves out the selected group as well as its ancestors. The remaining groups are sorted by
    // parent in the same way as the instances.
    if (excluded.count(id) != 0) {
      continue;
    }
    const unsigned parent = group->Parameters.ParentGroupId;
    if (parent == 0) {
      lbSceneGroups->AddItem(-1, -1, static_cast<int>(id), Caption(group->Parameters.Name));
    } else if (parent == selected->Id) {
      lbGroupMembers->AddItem(-1, -1, static_cast<int>(id), Caption(group->Parameters.Name));
    }
  }
  for (KImageListBox* list : {lbGroupMembers, lbSceneObjects, lbSceneGroups}) {
    list->EndUpdate();
  }
  SelectFirstGroupEntries();
  const QWidget* client = centralWidget();
  const int width = client != nullptr ? client->width() : this->width();
  const int height = client != nullptr ? client->height() : this->height();
  wndGroup->ShowAt((width - wndGroup->width()) / 2, (height - wndGroup->height()) / 2);
}

void TfrmOmbrisk3D::SelectFirstGroupEntries() {
  for (KImageListBox* list : {lbGroupMembers, lbSceneObjects, lbSceneGroups}) {
    if (list->GetCount() > 0) {
      list->SetItemIndex(0);
    }
  }
  // Called even when the lists are empty and no index was set, so that the buttons do not keep the
  // state of an earlier opening.
  UpdateGroupMemberButtons();
}

void TfrmOmbrisk3D::UpdateGroupMemberButtons() {
  auto hasSelection = [](const KImageListBox* list) {
    return list->GetCount() > 0 && list->ItemIndex() >= 0 && list->ItemIndex() < list->GetCount();
  };
  btnAddObjectToGroup->SetEnabled(hasSelection(lbSceneObjects));
  // A group keeps at least one member.
  btnRemoveFromGroup->SetEnabled(lbGroupMembers->GetCount() >= 2 && hasSelection(lbGroupMembers));
  btnAddGroupToGroup->SetEnabled(hasSelection(lbSceneGroups));
}

// Moves a row between two lists of the pop-up, and the scene learns nothing of it before
// ApplyGroupMembers. The item is copied before DeleteSelected removes it. Afterwards each list
// that has rows selects its first one again.
void TfrmOmbrisk3D::MoveGroupEntry(KImageListBox* from, KImageListBox* to) {
  const int index = from->ItemIndex();
  if (index < 0 || index >= from->GetCount()) {
    return;
  }
  const KImageListBoxItem item = from->Item(index);
  from->DeleteSelected();
  to->AddItem(item.image, item.secondImage, item.id, item.caption);
  SelectFirstGroupEntries();
}

void TfrmOmbrisk3D::RemoveGroupMember() {
  // Repeats the rule behind the disabled button, so that a call from elsewhere cannot empty the
  // group.
  if (lbGroupMembers->GetCount() < 2) {
    return;
  }
  const int id = lbGroupMembers->GetSelectedID();
  // The member list mixes instances and groups, and a row holds nothing but an id. Looking that id
  // up in the scene decides which list the row returns to, and this must happen before the row is
  // moved.
  const bool instance = scene && scene->GetGeometryInstance(static_cast<unsigned>(id)) != nullptr;
  MoveGroupEntry(lbGroupMembers, instance ? lbSceneObjects : lbSceneGroups);
}

void TfrmOmbrisk3D::AddGroupMemberObject() { MoveGroupEntry(lbSceneObjects, lbGroupMembers); }

void TfrmOmbrisk3D::AddGroupMemberGroup() { MoveGroupEntry(lbSceneGroups, lbGroupMembers); }

void TfrmOmbrisk3D::ApplyGroupMembers() {
  wndGroup->HideWindow();
  groupSuspension.reset();
  // Passes the complete new membership, not the single moves: what is missing from ids is no
  // longer a member. Instances and groups go in together, told apart by their ids.
  std::vector<unsigned> ids;
  for (int i = 0; i < lbGroupMembers->GetCount(); ++i) {
    ids.push_back(static_cast<unsigned>(lbGroupMembers->GetItemID(i)));
  }
  if (scene) {
    scene->SetSelectedGroupMembers(ids);
    UpdateUndoActions();
  }
}

// Import -------------------------------------------------------------------

void TfrmOmbrisk3D::ImportGeometryExecute() {
  BounceFocus();
  if (!scene) {
    return;
  }
  KPrompter::FileRequest request;
  request.filter = kImportFilter;
  request.initialFolder = openSaveFolder;
  request.mustExist = true;
  std::string fileName;
  if (!Prompter().ChooseFile(request, this, fileName)) {
    return;
  }
  // The folder moves even when the options are cancelled next.
  const QString folder = QFileInfo(QString::fromStdString(fileName)).absolutePath();
  openSaveFolder = folder.toStdString();
  // The slash is added only where it is missing: "/models/a.stl" gives "/models/", while a file in
  // the root already gives "/".
  if (openSaveFolder.empty() || openSaveFolder.back() != '/') {
    openSaveFolder += '/';
  }
  if (frmImportGeometry->ShowModal() != TfrmImportGeometry::Ok) {
    return;
  }
  KImportOptions options;
  frmImportGeometry->GetImportOptions(&options);
  PrompterImportQuestions questions(this);
  // The questions object lives on this function's stack, so the previous handler must be put back
  // before the function returns. Otherwise the importer would keep a pointer to a destroyed
  // object.
  KImportQuestions* previous = SetImportQuestions(&questions);
  // A large model takes a while to read: its progress shows, and Cancel
  // takes the import back.
  KLogCapture log;
  bool imported = false;
  bool cancelled = false;
  {
    KProgressDialog progress(
        this, QStringLiteral("Importing %1...").arg(QString::fromStdString(fileName)));
    imported = ImportGeometry(scene.get(), fileName, &options);
    cancelled = progress.WasCancelled();
  }
  SetImportQuestions(previous);
  // A cancelled import is no error and gives no message. The log was captured from before the
  // import started, so the error text can draw on what the loader wrote.
  if (!imported && !cancelled) {
    ShowError(FileErrorText("Error during file import...", fileName, log), this);
  }
  UpdateUndoActions();
}

// Surfaces -----------------------------------------------------------------

void TfrmOmbrisk3D::CreateSurfaceExecute() {
  BounceFocus();
  if (!scene) {
    return;
  }
  // The number in the name is the low 20 bits of the id: 0x300005 would give "Surface 5".
  const unsigned next = scene->Objects().NextId(KSceneObjects::MaterialIds);
  scene->CreateMaterial("Surface " + std::to_string(next & 0xFFFFF), nullptr);
  UpdateUndoActions();
}

void TfrmOmbrisk3D::CopySurfaceExecute() {
  BounceFocus();
  const KMaterial* current = scene ? scene->GetCurrentMaterial() : nullptr;
  if (current == nullptr) {
    return;
  }
  // A surface named "Oak" is cloned as "Oak clone". The new name is a separate string, built
  // before the call, so it does not depend on the original during the cloning.
  scene->CloneSelectedMaterial(current->Parameters.Name + " clone");
  UpdateUndoActions();
}

void TfrmOmbrisk3D::DeleteSurfaceExecute() {
  BounceFocus();
  // A surface that a mesh uses stays.
  if (!scene || !scene->CanRemoveCurrentMaterial()) {
    return;
  }
  scene->RemoveCurrentMaterial();
  UpdateUndoActions();
}

void TfrmOmbrisk3D::UpdateSurfaceActions() {
  const bool current = scene && scene->GetCurrentMaterial() != nullptr;
  Action("actionCopySurface")->SetEnabled(current);
  // The test on current comes first: it is false without a scene, and the scene is then not asked.
  Action("actionDeleteSurface")->SetEnabled(current && scene->CanRemoveCurrentMaterial());
}

void TfrmOmbrisk3D::SwitchMaterialAndGeometryExecute() {
  BounceFocus();
  // Works as a toggle between the surface page and the object's page. If the selection has no
  // page, the surface page stays.
  if (pageSurface->IsActive()) {
    // Back to the page of the selected object's kind, as "Show selected
    // object page" does.
    if (KPage* page = SelectedObjectPage()) page->Activate();
  } else {
    pageSurface->Activate();
  }
}

void TfrmOmbrisk3D::SurfaceListDblClick() {
  BounceFocus();
  if (!scene) {
    return;
  }
  frmMaterialName->Execute(scene.get());
  // Refreshed after the dialog whatever its outcome, since the result of Execute is not looked at.
  UpdateUndoActions();
}
