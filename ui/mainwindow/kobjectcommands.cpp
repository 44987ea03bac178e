/*
 * Creates, deletes, clones, groups and imports scene objects on behalf of the main window's
 * actions. CreatePopups must run before Bind, which hangs handlers on the controls made there.
 * Simple commands go straight to the scene and then refresh the undo actions; cloning and editing
 * a group first open a pop-up, whose controls hold the choices until its apply handler reads them
 * and calls the scene. While a pop-up is open an optional suspension keeps the shortcuts off, and
 * apply, exit and hide each release it. The scene is fetched from the host anew in each handler
 * and is never kept.
 */
#include "ui/mainwindow/kobjectcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/kfileproblem.h"
#include "import/kimport.h"
#include "import/kimportoptions.h"
#include "import/kimportquestions.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "platform/kaction.h"
#include "platform/kprompter.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcaptionfit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kradiobutton.h"
#include "ui/kprogressdialog.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kpopupcontrols.h"
#include "ui/mainwindow/kworkingfolders.h"
#include "ui/pages/kcreationkinds.h"
#include "ui/tfrmimportgeometry.h"
#include "ui/tfrmtexturemanager.h"

namespace {

// Replaces whatever the action ran before. The action is used unchecked, so the host must have one
// for every command bound below.
void Bind(KAction* action, std::function<void()> handler) {
  action->OnExecute = [handler = std::move(handler)](KAction&) { handler(); };
}

// Scene names are kept as std::string and shown as QString; CloneOptionsApply makes the opposite
// conversion when it reads the name field.
QString Caption(const std::string& name) { return KUnicodeText::ToQString(name); }

// The image dialog for a picture that the model names but that is not in
// its folder: it says so, and opens in that folder with the name given.
KPrompter::FileRequest MissingImageRequest(const std::string& modelFile,
                                           const std::string& fileName) {
  const QFileInfo model(QFile::decodeName(modelFile.c_str()));
  // Native separators serve only the text the user reads; the folder handed to the dialog below
  // keeps Qt's own form.
  const QString folder = QDir::toNativeSeparators(model.absolutePath());
  const QString picture = QFile::decodeName(fileName.c_str());
  KPrompter::FileRequest request;
  request.filter = TfrmTextureManager::ImageFilter;
  request.initialFolder = QFile::encodeName(model.absolutePath()).toStdString();
  request.fileName = fileName;
  request.mustExist = true;
  // For a model car.3ds that names wheel.png the title reads "Missing picture of car.3ds:
  // wheel.png".
  request.title = ("Missing picture of " + model.fileName() + ": " + picture).toStdString();
  request.note = ("The model " + model.fileName() + " names the picture " + picture +
                  ", which is missing from the model's folder, " + folder +
                  ". Choose the picture, or Cancel to import the model without the pictures it "
                  "is missing.")
                     .toStdString();
  return request;
}

// The import's questions for the user, through the prompter: the image a
// model names but that is not beside it, the loader's notes, and the
// images that could not be loaded. Once the
// user cancels the image question no more images are asked for in that
// import.
class PrompterImportQuestions : public KImportQuestions {
 public:
  explicit PrompterImportQuestions(QWidget* owner) : owner_(owner) {}
  bool ChooseImage(const std::string& modelFile, const std::string& fileName,
                   std::string& chosenPath) override {
    // The flag lives as long as this object, and ImportGeometryExecute makes a new one for each
    // import, so a cancelled question silences the rest of that import but not the next.
    if (cancelled_) {
      return false;
    }
    if (!Prompter().ChooseFile(MissingImageRequest(modelFile, fileName), owner_, chosenPath)) {
      cancelled_ = true;
      return false;
    }
    return true;
  }
  // The leading :: reaches the free functions; without it these overrides would find themselves by
  // name.
  void ShowInformation(const std::string& text) override { ::ShowInformation(text, owner_); }
  void ShowError(const std::string& text) override { ::ShowError(text, owner_); }

 private:
  QWidget* owner_;
  bool cancelled_ = false;
};

// Captions and their patterns alternate, parted by bars, and semicolons part the patterns of one
// entry. A new format needs its own entry and a place in the first one, which covers all of them.
constexpr const char* kImportFilter =
    "All supported formats|*.3ds;*.stl;*.lwo;*.x;*.dae|3D Studio file|*.3ds|STL binary "
    "file|*.stl|Lightwave object|*.lwo|DirectX file|*.x|Collada|*.dae";

}  // namespace

// Only the host is stored; the pop-ups do not exist until CreatePopups has run.
KObjectCommands::KObjectCommands(KMainWindowHost& host) : host_(host) {}

// Builds both pop-ups and the import dialog once, hidden from the commands' point of view until an
// Execute method fills and shows them. Positions are worked out from the controls already made, so
// the order of the statements matters.
void KObjectCommands::CreatePopups() {
  QWidget* window = host_.Window();
  wndClone_ = new KHintWindow(window);
  wndClone_->resize(375, 290);
  KGroupBox* duplicate = KPopupControls::Group(wndClone_, "Duplicate options", 10, 10, 350, 75);
  rbDuplicateClone_ = KPopupControls::Radio(duplicate, "Clone", 90, 20, 90, true);
  rbDuplicateCopy_ = KPopupControls::Radio(duplicate, "Copy", 190, 20, 90, false);
  KLabel* cloneLabel = KPopupControls::Label(duplicate, "Name in scene", 24, 46);
  edtCloneName_ = KPopupControls::Edit(duplicate, 96, 46, 240);
  KGroupBox* surface = KPopupControls::Group(wndClone_, "Surface options", 10, 90, 350, 55);
  rbSurfaceClone_ = KPopupControls::Radio(surface, "Clone", 90, 20, 90, true);
  rbSurfaceCopy_ = KPopupControls::Radio(surface, "Copy", 190, 20, 90, false);
  KGroupBox* splines = KPopupControls::Group(wndClone_, "Duplicate splines", 10, 150, 350, 95);
  rbSplinesDuplicate_ = KPopupControls::Radio(splines, "Duplicate splines", 90, 20, 250, true);
  // Each radio button starts 4 below the bottom of the one before, so the rows follow the real
  // height of the buttons.
  rbSplinesCurrentOnly_ = KPopupControls::Radio(
      splines, "Only current position as keyframes", 90,
      rbSplinesDuplicate_->Top() + rbSplinesDuplicate_->Height() + 4, 250, false);
  rbSplinesNone_ = KPopupControls::Radio(
      splines, "Do not duplicate splines and current position", 90,
      rbSplinesCurrentOnly_->Top() + rbSplinesCurrentOnly_->Height() + 4, 250, false);
  // In the program's font the captions may need more than the widths above:
  // the label and the name edit move right, the radio buttons widen, and the
  // groups and the pop-up grow to hold them.
  const int labelWidth = KPopupControls::FitLabel(cloneLabel);
  // The edit starts 2 after the fitted label, which stands at 24: a label 90 wide puts it at 116.
  edtCloneName_->move(cloneLabel->Left() + labelWidth + 2, edtCloneName_->y());
  KCaptionFit::Checks(90, {rbDuplicateClone_, rbDuplicateCopy_});
  KCaptionFit::Checks(90, {rbSurfaceClone_, rbSurfaceCopy_});
  const int splineWidth =
      KCaptionFit::Checks(250, {rbSplinesDuplicate_, rbSplinesCurrentOnly_, rbSplinesNone_});
  // The widest content sets one width for the three groups, never below 350. An edit at 116 and
  // 240 wide needs 116 + 240 + 14 = 370, so the groups become 370 and the pop-up 395. The surface
  // buttons need no term of their own, having the same captions and places as the duplicate ones.
  const int groupWidth =
      std::max({350, edtCloneName_->x() + edtCloneName_->width() + 14, 90 + splineWidth + 10,
                rbDuplicateCopy_->Left() + rbDuplicateCopy_->Width() + 10});
  for (KGroupBox* group : {duplicate, surface, splines}) {
    group->SetBounds(group->Left(), group->Top(), groupWidth, group->Height());
  }
  wndClone_->resize(groupWidth + 25, wndClone_->height());
  auto* cloneButton = new KButton(wndClone_);
  cloneButton->SetCaption("Clone");
  // Placed only now because its position depends on the final group width; made earlier, it would
  // sit off centre whenever the groups had grown.
  cloneButton->SetBounds((groupWidth - cloneButton->Width()) / 2,
                         wndClone_->height() - 10 - cloneButton->Height(), cloneButton->Width(),
                         cloneButton->Height());
  btnCloneApply_ = cloneButton;

  wndGroup_ = new KHintWindow(window);
  wndGroup_->resize(450, 410);
  KGroupBox* members = KPopupControls::Group(wndGroup_, "Group members", 10, 10, 190, 360);
  KGroupBox* objects = KPopupControls::Group(wndGroup_, "Scene objects", 245, 10, 190, 175);
  KGroupBox* groups = KPopupControls::Group(wndGroup_, "Scene groups", 245, 195, 190, 175);
  // The list leaves 25 of the group's width and 50 of its height free: in the members group of 190
  // by 360 it is 165 by 310.
  auto makeList = [](KGroupBox* group) {
    auto* list = new KImageListBox(group);
    list->SetBounds(15, 15, group->Width() - 25, group->Height() - 50);
    return list;
  };
  lbGroupMembers_ = makeList(members);
  lbSceneObjects_ = makeList(objects);
  lbSceneGroups_ = makeList(groups);
  // The left group ends at 10 + 190 = 200 and the right ones begin at 245. In that gap of 45 a
  // button 40 wide starts at 202, the half of the spare 5 being rounded down.
  auto makeArrow = [this](const char* caption, int top) {
    auto* button = new KButton(wndGroup_);
    button->SetCaption(caption);
    button->SetBounds(200 + (45 - 40) / 2, top, 40, button->Height());
    return button;
  };
  // From top to bottom: add an object, remove a member, add a group, each 4 below the last. The
  // two "<<" buttons differ only in the list they take from.
  btnAddObjectToGroup_ = makeArrow("<<", 150);
  btnRemoveFromGroup_ = makeArrow(">>", 150 + btnAddObjectToGroup_->Height() + 4);
  btnAddGroupToGroup_ =
      makeArrow("<<", btnRemoveFromGroup_->Top() + btnRemoveFromGroup_->Height() + 4);
  auto* apply = new KButton(wndGroup_);
  apply->SetCaption("Apply");
  // Centred under the right column, not under the whole pop-up: a button 75 wide would start at
  // 245 + 57 = 302.
  apply->SetBounds(245 + (190 - apply->Width()) / 2, wndGroup_->height() - 5 - apply->Height(),
                   apply->Width(), apply->Height());
  btnGroupApply_ = apply;
  // The names the pop-ups' controls are found by.
  const std::pair<QWidget*, const char*> named[] = {
      {wndClone_, "wndClone"},
      {edtCloneName_, "edtCloneName"},
      {btnCloneApply_, "btnCloneApply"},
      {rbDuplicateClone_, "rbDuplicateClone"},
      {rbDuplicateCopy_, "rbDuplicateCopy"},
      {rbSurfaceClone_, "rbSurfaceClone"},
      {rbSurfaceCopy_, "rbSurfaceCopy"},
      {rbSplinesDuplicate_, "rbSplinesDuplicate"},
      {rbSplinesCurrentOnly_, "rbSplinesCurrentOnly"},
      {rbSplinesNone_, "rbSplinesNone"},
      {wndGroup_, "wndGroup"},
      {lbGroupMembers_, "lbGroupMembers"},
      {lbSceneObjects_, "lbSceneObjects"},
      {lbSceneGroups_, "lbSceneGroups"},
      {btnAddObjectToGroup_, "btnAddObjectToGroup"},
      {btnRemoveFromGroup_, "btnRemoveFromGroup"},
      {btnAddGroupToGroup_, "btnAddGroupToGroup"},
      {btnGroupApply_, "btnGroupApply"},
  };
  for (const auto& [control, name] : named) {
    control->setObjectName(name);
  }
  // One dialog serves every import; ImportGeometryExecute shows it again each time and reads the
  // options from it.
  frmImportGeometry_ = new TfrmImportGeometry(window);
}

// Connects the actions and the pop-ups' controls to the methods below. The controls are used
// unchecked, so CreatePopups must have run.
void KObjectCommands::Bind() {
  for (const KCreationKinds::Kind& kind : KCreationKinds::All()) {
    // The import is bound below.
    if (kind.name == nullptr) continue;
    // The handler keeps this pointer, so the table of kinds has to outlive the actions.
    const KCreationKinds::Kind* k = &kind;
    ::Bind(host_.Action(kind.command), [this, k] {
      // The family decides how the type number is read: as a geometry creator for primitives,
      // otherwise as a kind of camera or light.
      if (k->family == KCreationKinds::Family::Geometry) {
        CreatePrimitive(static_cast<KGeometryResourceCreatorType>(k->type), k->name);
      } else {
        CreateLightOrCamera(k->family == KCreationKinds::Family::Camera, k->type, k->name);
      }
    });
  }
  ::Bind(host_.Action(KCommand::DeleteObject), [this] { DeleteObjectExecute(); });
  ::Bind(host_.Action(KCommand::CloneObject), [this] { CloneObjectExecute(); });
  ::Bind(host_.Action(KCommand::GroupGeometry), [this] { GroupGeometryExecute(); });
  ::Bind(host_.Action(KCommand::UngroupGeometry), [this] { UngroupGeometryExecute(); });
  ::Bind(host_.Action(KCommand::ModifyGeometryGroup), [this] { ModifyGeometryGroupExecute(); });
  ::Bind(host_.Action(KCommand::ImportGeometry), [this] { ImportGeometryExecute(); });

  // The clone pop-up.
  btnCloneApply_->OnClick = [this](KControl*) { CloneOptionsApply(); };
  // Enter clones, wherever the focus is in the pop-up.
  wndClone_->OnApply = [this](KControl*) { CloneOptionsApply(); };
  // Only this pair is watched, since the choice between Clone and Copy decides whether the surface
  // options apply; the other buttons are simply read on apply.
  rbDuplicateClone_->OnClick = [this](KControl*) { CloneOptionsChanged(); };
  rbDuplicateCopy_->OnClick = [this](KControl*) { CloneOptionsChanged(); };
  // Every way the pop-up goes gives the shortcuts back, once.
  wndClone_->OnExit = [this](KControl*) { cloneSuspension_.reset(); };
  // One closing may reach both handlers and CloneOptionsApply as well; resetting an optional that
  // is already empty does nothing, so the shortcuts are released a single time.
  wndClone_->OnHide = [this](KControl*) { cloneSuspension_.reset(); };

  // The modify-group pop-up.
  for (KImageListBox* list : {lbGroupMembers_, lbSceneObjects_, lbSceneGroups_}) {
    // Every change of selection in any of the lists rechecks the three arrow buttons together.
    list->OnChange = [this](KControl*) { UpdateGroupMemberButtons(); };
  }
  // The arrows only move entries between the lists. The scene stays as it is until
  // ApplyGroupMembers, so leaving the pop-up another way drops the changes.
  btnAddObjectToGroup_->OnClick = [this](KControl*) {
    MoveGroupEntry(lbSceneObjects_, lbGroupMembers_);
  };
  btnRemoveFromGroup_->OnClick = [this](KControl*) { RemoveGroupMember(); };
  btnAddGroupToGroup_->OnClick = [this](KControl*) {
    MoveGroupEntry(lbSceneGroups_, lbGroupMembers_);
  };
  btnGroupApply_->OnClick = [this](KControl*) { ApplyGroupMembers(); };
  wndGroup_->OnApply = [this](KControl*) { ApplyGroupMembers(); };
  wndGroup_->OnExit = [this](KControl*) { groupSuspension_.reset(); };
  wndGroup_->OnHide = [this](KControl*) { groupSuspension_.reset(); };
}

void KObjectCommands::CreatePrimitive(KGeometryResourceCreatorType creatorType, const char* name) {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  TellIfOutOfMemory([&] {
    scene->CreateGeometryInstanceWithGeometryResourceArray(creatorType, name, std::string(),
                                                           nullptr, nullptr);
  });
  host_.UpdateUndoActions();
}

// The kind is a plain number whose meaning depends on the camera flag, so the two must come from
// the same table entry, as they do in Bind.
void KObjectCommands::CreateLightOrCamera(bool camera, int kind, const char* name) {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  if (camera) {
    scene->CreateCamera(kind, name);
  } else {
    scene->CreateLight(kind, name);
  }
  host_.UpdateUndoActions();
}

void KObjectCommands::DeleteObjectExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  // What is deleted is left to the scene, which works on its own selection; nothing is passed from
  // here.
  scene->DeleteSelection();
  host_.UpdateUndoActions();
}

// Clone --------------------------------------------------------------------

void KObjectCommands::CloneObjectExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  // The command may come again while the pop-up is open. Calling emplace on a filled optional
  // would end the running suspension and start another, so the first one is kept.
  if (!cloneSuspension_.has_value()) {
    cloneSuspension_.emplace();
  }
  // The spline and duplicate choices start afresh at each opening, while the surface choice stays
  // as it was last left.
  rbSplinesDuplicate_->SetChecked(true);
  rbDuplicateClone_->SetChecked(true);
  if (const KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    edtCloneName_->SetTextQuietly(Caption(instance->Parameters.Name));
  } else if (const KGeometryGroup* group = scene->GetSelected<KGeometryGroup>()) {
    edtCloneName_->SetTextQuietly(Caption(group->Parameters.Name));
  } else if (const KLight* light = scene->GetSelected<KLight>()) {
    edtCloneName_->SetTextQuietly(Caption(light->Parameters.Name));
  } else if (const KCamera* camera = scene->GetSelected<KCamera>()) {
    edtCloneName_->SetTextQuietly(Caption(camera->Parameters.Name));
  }
  // Called directly because the surface options also depend on what is selected, which may differ
  // from the last opening even though the buttons do not.
  CloneOptionsChanged();
  host_.ShowCentred(wndClone_);
}

void KObjectCommands::CloneOptionsChanged() {
  const KScene* scene = host_.Scene();
  const bool meshes =
      scene && (scene->GetSelected<KGeometryInstance>() || scene->GetSelected<KGeometryGroup>());
  // Surfaces can be chosen only for a true copy of an instance or a group; for a light or a
  // camera, or with Clone checked, both buttons are off.
  const bool enable = meshes && rbDuplicateCopy_->Checked();
  rbSurfaceClone_->SetEnabled(enable);
  rbSurfaceCopy_->SetEnabled(enable);
}

// Turns the radio buttons into the scene's flag bits. The choices set at opening give
// CloneDuplicateSplines alone; "Do not duplicate" has no bit and shows as the absence of both
// spline flags.
int KObjectCommands::CloneFlags() const {
  int flags = 0;
  if (rbSplinesDuplicate_->Checked()) {
    flags |= KScene::CloneDuplicateSplines;
  }
  if (rbSplinesCurrentOnly_->Checked()) {
    flags |= KScene::CloneCurrentPositionKeys;
  }
  if (rbDuplicateCopy_->Checked()) {
    flags |= KScene::CloneCopyGeometry;
    // Asked only under Copy: a disabled button can still be checked, and its choice must not count
    // when the geometry itself is cloned.
    if (rbSurfaceClone_->Checked()) {
      flags |= KScene::CloneShareSurfaces;
    }
  }
  return flags;
}

void KObjectCommands::CloneOptionsApply() {
  wndClone_->HideWindow();
  // Released here too, so that the shortcuts are back before the clone is made, however the hiding
  // is reported.
  cloneSuspension_.reset();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  const std::string name = KUnicodeText::FromQString(edtCloneName_->text());
  // The name and the flags are read from the controls after the pop-up is hidden; hiding has to
  // leave their state alone.
  TellIfOutOfMemory([&] { scene->CloneSelectedObject(name, CloneFlags()); });
  host_.UpdateUndoActions();
}

// Grouping -----------------------------------------------------------------

void KObjectCommands::GroupGeometryExecute() {
  host_.BounceFocus();
  if (KScene* scene = host_.Scene()) {
    scene->GroupSelection();
    host_.UpdateUndoActions();
  }
}

void KObjectCommands::UngroupGeometryExecute() {
  host_.BounceFocus();
  if (KScene* scene = host_.Scene()) {
    scene->UngroupSelection();
    host_.UpdateUndoActions();
  }
}

void KObjectCommands::ModifyGeometryGroupExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  // Without a scene, or with anything but a group selected, the command ends before it touches the
  // shortcuts or the lists.
  const KGeometryGroup* selected = scene ? scene->GetSelected<KGeometryGroup>() : nullptr;
  if (selected == nullptr) {
    return;
  }
  // The selected group and every group above it: none of them may become
  // a member, or the group would end up inside itself. A damaged chain
  // that loops ends at the first group seen twice.
  std::set<unsigned> excluded{selected->Id};
  // For group 7 inside 4 inside 2 the set grows to 7, 4, 2 and the walk stops at parent 0. If 2
  // named 4 as its parent, the second insert of 4 would fail and end it. An id without a group
  // also ends the walk.
  for (unsigned parent = selected->Parameters.ParentGroupId;
       parent != 0 && excluded.insert(parent).second;) {
    const KGeometryGroup* group = scene->GetGeometryGroup(parent);
    parent = group != nullptr ? group->Parameters.ParentGroupId : 0;
  }
  if (!groupSuspension_.has_value()) {
    groupSuspension_.emplace();
  }
  // Each BeginUpdate here is matched by the EndUpdate after the filling; a return added in between
  // would leave the lists in their updating state.
  for (KImageListBox* list : {lbGroupMembers_, lbSceneObjects_, lbSceneGroups_}) {
    list->BeginUpdate();
    list->Clear();
  }
  for (const auto& [id, instance] : scene->Objects().Instances()) {
    const unsigned parent = instance->Parameters.ParentGroupId;
    // Parent 0 means that the object belongs to no group and can be added. Members of other groups
    // appear in no list, so they cannot be taken from there.
    if (parent == 0) {
      lbSceneObjects_->AddItem(-1, -1, static_cast<int>(id), Caption(instance->Parameters.Name));
    } else if (parent == selected->Id) {
      lbGroupMembers_->AddItem(-1, -1, static_cast<int>(id), Caption(instance->Parameters.Name));
    }
  }
  for (const auto& [id, group] : scene->Objects().Groups()) {
    // Tested before the parent: the topmost enclosing group has parent 0 and would otherwise be
    // offered as a member of the group it contains.
    if (excluded.count(id) != 0) {
      continue;
    }
    const unsigned parent = group->Parameters.ParentGroupId;
    if (parent == 0) {
      lbSceneGroups_->AddItem(-1, -1, static_cast<int>(id), Caption(group->Parameters.Name));
    } else if (parent == selected->Id) {
      lbGroupMembers_->AddItem(-1, -1, static_cast<int>(id), Caption(group->Parameters.Name));
    }
  }
  for (KImageListBox* list : {lbGroupMembers_, lbSceneObjects_, lbSceneGroups_}) {
    list->EndUpdate();
  }
  SelectFirstGroupEntries();
  host_.ShowCentred(wndGroup_);
}

void KObjectCommands::SelectFirstGroupEntries() {
  for (KImageListBox* list : {lbGroupMembers_, lbSceneObjects_, lbSceneGroups_}) {
    if (list->GetCount() > 0) {
      list->SetItemIndex(0);
    }
  }
  // Called even when all three lists are empty, a case in which no index is set above and the
  // buttons must still be turned off.
  UpdateGroupMemberButtons();
}

void KObjectCommands::UpdateGroupMemberButtons() {
  auto hasSelection = [](const KImageListBox* list) {
    // The index is checked against both ends because a list may have entries and none of them
    // selected.
    return list->GetCount() > 0 && list->ItemIndex() >= 0 && list->ItemIndex() < list->GetCount();
  };
  btnAddObjectToGroup_->SetEnabled(hasSelection(lbSceneObjects_));
  // A group keeps at least one member.
  btnRemoveFromGroup_->SetEnabled(lbGroupMembers_->GetCount() >= 2 &&
                                  hasSelection(lbGroupMembers_));
  btnAddGroupToGroup_->SetEnabled(hasSelection(lbSceneGroups_));
}

void KObjectCommands::MoveGroupEntry(KImageListBox* from, KImageListBox* to) {
  const int index = from->ItemIndex();
  if (index < 0 || index >= from->GetCount()) {
    return;
  }
  // Copied before the deletion, since the entry is gone from its list afterwards and its images,
  // id and caption are needed for the other one.
  const KImageListBoxItem item = from->Item(index);
  from->DeleteSelected();
  to->AddItem(item.image, item.secondImage, item.id, item.caption);
  // The deletion leaves the old index without a meaning, so the lists go back to their first
  // entries and the buttons are checked again.
  SelectFirstGroupEntries();
}

void KObjectCommands::RemoveGroupMember() {
  // The same limit as the button's, kept here as well because MoveGroupEntry itself would move the
  // last member out.
  if (lbGroupMembers_->GetCount() < 2) {
    return;
  }
  const int id = lbGroupMembers_->GetSelectedID();
  const KScene* scene = host_.Scene();
  // The entry does not say whether it is an object or a group, so the scene is asked for an
  // instance with that id. This needs objects and groups to share one range of ids without
  // overlap.
  const bool instance = scene && scene->GetGeometryInstance(static_cast<unsigned>(id)) != nullptr;
  MoveGroupEntry(lbGroupMembers_, instance ? lbSceneObjects_ : lbSceneGroups_);
}

void KObjectCommands::ApplyGroupMembers() {
  wndGroup_->HideWindow();
  groupSuspension_.reset();
  std::vector<unsigned> ids;
  for (int i = 0; i < lbGroupMembers_->GetCount(); ++i) {
    // Ids were stored in the lists as int and are cast back here; objects and groups go into the
    // same vector.
    ids.push_back(static_cast<unsigned>(lbGroupMembers_->GetItemID(i)));
  }
  if (KScene* scene = host_.Scene()) {
    // The scene gets the full membership, not the differences, and no group id: it applies to the
    // group selected at this moment.
    scene->SetSelectedGroupMembers(ids);
    host_.UpdateUndoActions();
  }
}

// Import -------------------------------------------------------------------

void KObjectCommands::ImportGeometryExecute() {
  host_.BounceFocus();
  KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  KPrompter::FileRequest request;
  request.filter = kImportFilter;
  request.initialFolder = host_.OpenSaveFolder();
  request.mustExist = true;
  std::string fileName;
  // Cancelling here leaves everything as it was, the remembered folder included.
  if (!Prompter().ChooseFile(request, host_.Window(), fileName)) {
    return;
  }
  // The folder moves even when the options are cancelled next.
  const QString folder = QFileInfo(QString::fromStdString(fileName)).absolutePath();
  host_.SetOpenSaveFolder(KWorkingFolders::WithDelimiter(folder.toStdString()));
  if (frmImportGeometry_->ShowModal() != TfrmImportGeometry::Ok) {
    return;
  }
  KImportOptions options;
  frmImportGeometry_->GetImportOptions(&options);
  PrompterImportQuestions questions(host_.Window());
  // The questions object lives on this stack frame, so the former one must be put back before the
  // function ends. No return may be added between here and that call without doing so.
  KImportQuestions* previous = SetImportQuestions(&questions);
  // A large model takes a while to read: its progress shows, and Cancel
  // takes the import back. The window shows the import's objects once it
  // has ended, so that a cancelled one never shows what it took back.
  bool imported = false;
  bool cancelled = false;
  KFileProblem problem;
  // Paired with the release below: every path from here must reach it, or the window would stop
  // following the scene.
  host_.HoldSceneRefresh();
  {
    KProgressDialog progress(
        host_.Window(), QStringLiteral("Importing %1...").arg(QString::fromStdString(fileName)),
        QStringLiteral("Adding the model to the scene: this last step cannot be cancelled."));
    imported = ImportGeometry(scene, fileName, &options, &problem);
    // Read inside the block, while the dialog still exists. The block closes the dialog before the
    // window refreshes and before an error message can appear.
    cancelled = progress.WasCancelled();
  }
  host_.ReleaseSceneRefresh();
  SetImportQuestions(previous);
  // A cancelled import also returns without success, but the user asked for that, so only a real
  // failure is reported.
  if (!imported && !cancelled) {
    ShowError(FileProblemText("Error during file import...", fileName, problem), host_.Window());
  }
  // Runs after a failed or cancelled import too, so that the undo actions match the history in
  // either case.
  host_.UpdateUndoActions();
}
