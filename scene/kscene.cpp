/*
 * Holds an editable 3D scene: it makes, finds, selects and removes objects, and saves and loads
 * the document. The objects live in tables under ids, the document's parameters in settings_ and
 * the selection in selection_. An edit records its undo items in the caller's action, or in a step
 * of its own when none is given, and without a history it runs unrecorded. Creation asks for the
 * next id, enters the object and counts the id only afterwards, so a failure on the way uses up no
 * id. Loading runs through the document twice, first to estimate its size in a scratch scene and
 * then to build it here.
 */
#include "scene/kscene.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/kfileutils.h"
#include "core/klog.h"
#include "core/klogrepeats.h"
#include "core/kmatrix.h"
#include "core/kmemory.h"
#include "core/kprogress.h"
#include "core/kregularfile.h"
#include "history/khistory.h"
#include "history/khistoryaction.h"
#include "history/kparametersedit.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/khistoryitemscenecamera.h"
#include "objects/khistoryitemscenegeometrygroup.h"
#include "objects/khistoryitemscenegeometryinstance.h"
#include "objects/khistoryitemscenelight.h"
#include "objects/khistoryitemscenematerial.h"
#include "objects/khistoryitemscenetexture.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourcegeometrycreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "scene/khistoryitemscene.h"
#include "scene/khistoryitemscenegeometryresource.h"
#include "scene/khistoryitemsceneselection.h"
#include "scene/kscenedocumentreader.h"
#include "scene/kscenedocumentwriter.h"
#include "scene/ksceneobserver.h"

// A null history is allowed: edits then happen without undo, as in the scratch scene ProbeDocument
// makes.
KScene::KScene(KHistory* history) : history_(history) {}

KScene::~KScene() { Clear(); }

// The flags are tested one by one, so a single call with all three reaches each observer three
// times: redraw, modified, animation. A redraw alone leaves modified_ as it was. The loops walk
// observers_ directly, so no callback may add an observer.
void KScene::Notify(KObject* /*sender*/, int flags) {
  if (flags & NotifyRedraw) {
    for (KSceneObserver* observer : observers_) observer->OnSceneRedraw(this);
  }
  if (flags & NotifyModified) {
    modified_ = true;
    for (KSceneObserver* observer : observers_) observer->OnSceneModified(this);
  }
  if (flags & NotifyAnimation) {
    modified_ = true;
    for (KSceneObserver* observer : observers_) observer->OnAnimationChanged(this);
  }
}

// The pointer is stored without being owned, so an observer must outlive its use here. One added
// twice is told twice.
void KScene::AddObserver(KSceneObserver* observer) {
  if (observer != nullptr) observers_.push_back(observer);
}

void KScene::NotifySelectionChanged() {
  for (KSceneObserver* observer : observers_) observer->OnSelectionChanged(this);
}

// After the swap the caller holds the previous parameters, so the same call with the same object
// undoes itself. No observer is told; that is left to the caller.
void KScene::ExchangeParameters(KSceneParameters& other) { settings_.Swap(other); }

// Observers are told after the swap, so they read the new selection while the caller already holds
// the old one.
void KScene::ExchangeSelection(KSceneSelection& other) {
  selection_.Swap(other);
  pivotCenterPicking_ = false;
  NotifySelectionChanged();
}

void KScene::Clear() { objects_.Clear(); }

void KScene::MarkModified() { modified_ = true; }

// Detach hands the object to the caller, who then decides its lifetime: dropping the returned
// pointer deletes it. Attach takes ownership the other way and also returns a pointer, so whatever
// the tables hand back belongs to the caller again.
std::unique_ptr<KMaterial> KScene::Detach(const KMaterial& material) {
  return objects_.Detach(material);
}

std::unique_ptr<KTexture> KScene::Detach(const KTexture& texture) {
  return objects_.Detach(texture);
}

std::unique_ptr<KMaterial> KScene::Attach(std::unique_ptr<KMaterial> material) {
  return objects_.Attach(std::move(material));
}

std::unique_ptr<KTexture> KScene::Attach(std::unique_ptr<KTexture> texture) {
  return objects_.Attach(std::move(texture));
}

std::unique_ptr<KCamera> KScene::Detach(const KCamera& camera) { return objects_.Detach(camera); }

std::unique_ptr<KLight> KScene::Detach(const KLight& light) { return objects_.Detach(light); }

std::unique_ptr<KCamera> KScene::Attach(std::unique_ptr<KCamera> camera) {
  return objects_.Attach(std::move(camera));
}

std::unique_ptr<KLight> KScene::Attach(std::unique_ptr<KLight> light) {
  return objects_.Attach(std::move(light));
}

std::unique_ptr<KGeometryInstance> KScene::Detach(const KGeometryInstance& instance) {
  return objects_.Detach(instance);
}

std::unique_ptr<KGeometryGroup> KScene::Detach(const KGeometryGroup& group) {
  return objects_.Detach(group);
}

std::unique_ptr<KGeometryInstance> KScene::Attach(std::unique_ptr<KGeometryInstance> instance) {
  return objects_.Attach(std::move(instance));
}

std::unique_ptr<KGeometryGroup> KScene::Attach(std::unique_ptr<KGeometryGroup> group) {
  return objects_.Attach(std::move(group));
}

KGeometryInstance* KScene::GetGeometryInstance(unsigned id) const {
  return objects_.Find<KGeometryInstance>(id);
}

KGeometryGroup* KScene::GetGeometryGroup(unsigned id) const {
  return objects_.Find<KGeometryGroup>(id);
}

// Asks for a redraw only, so switching the auto key does not mark the document modified.
void KScene::SetAutoKey(bool value) {
  autoKey_ = value;
  Notify(this, NotifyRedraw);
}

// Moves every group, instance, light and camera to currentFrame_. Each object's pending changes go
// into one shared action before its frame is set, so the edits are committed ahead of the move and
// together form one step. Without a history the action is simply dropped at the end.
void KScene::ApplyCurrentFrame() {
  std::unique_ptr<KHistoryAction> action =
      MakeUniqueOrLog<KHistoryAction>("KScene::ApplyCurrentFrame Memory error", history_);
  auto apply = [&](const auto& objects) {
    for (const auto& [id, object] : objects) {
      object->CommitChanges(action.get());
      object->SetFrame(currentFrame_);
    }
  };
  apply(objects_.Groups());
  apply(objects_.Instances());
  apply(objects_.Lights());
  apply(objects_.Cameras());
  if (action != nullptr && history_ != nullptr) history_->AddActionWithItems(std::move(action));
}

KGeometryResource* KScene::GetGeometryResource(unsigned id) const {
  return objects_.Find<KGeometryResource>(id);
}

KMaterial* KScene::GetMaterial(unsigned id) const { return objects_.Find<KMaterial>(id); }

KTexture* KScene::GetTexture(unsigned id) const { return objects_.Find<KTexture>(id); }

bool KScene::AddGeometryResource(std::unique_ptr<KGeometryResource> resource) {
  return objects_.AddResource(std::move(resource));
}

// Ownership passes to the caller, and a caller that ignores the result deletes the resource;
// dropLetters below relies on that.
std::unique_ptr<KGeometryResource> KScene::RemoveGeometryResource(unsigned id) {
  return objects_.Take<KGeometryResource>(id);
}

namespace {

// Hands one new item to the action, or to the history as a step of its own;
// nothing is recorded without either.
void Record(KHistory* history, KHistoryAction* action, std::unique_ptr<KHistoryItem> item) {
  // A null item means that it could not be allocated: the edit goes ahead and only its undo record
  // is lost.
  if (item == nullptr) return;
  if (action != nullptr) {
    action->AddItem(std::move(item));
  } else if (history != nullptr) {
    history->AddHistory(std::move(item));
  }
}

// Callers make this item before they write a field, while the parameters passed in are still those
// that undo has to bring back.
std::unique_ptr<KHistoryItem> MakeSceneItem(KHistoryAction* action, KScene* scene,
                                            const KSceneParameters& record) {
  return MakeUniqueOrLog<KHistoryItemScene>(nullptr, action, 0, scene, &record);
}

}  // namespace

void KScene::CommitParametersChange(KHistoryAction* action) {
  settings_.Commit(history_, action, this);
}

void KScene::CancelParametersChange() { settings_.Cancel(); }

namespace {

constexpr int PageFlags = NotifyRedraw | NotifyModified;

}  // namespace

template <class T, class Same>
void KScene::StoreSetting(T KSceneParameters::*field, T value, bool commit, int flags, Same same) {
  // Set decides whether the edit is finished and needs an undo record. The observers are told
  // either way, so the views can follow a value while it is still being changed with commit false.
  if (settings_.Set(field, std::move(value), commit, same)) CommitParametersChange(nullptr);
  Notify(this, flags);
}

// The switches tell only that the document changed: nothing a view shows
// depends on them.
template <class T>
void KScene::SetSetting(T KSceneParameters::*field, std::type_identity_t<T> value, bool commit) {
  // The type_identity_t on the value keeps it out of template deduction: T comes from the field
  // alone, so an int given for a float field is converted instead of making the call ambiguous. A
  // bool field sends NotifyModified, an int or float field also NotifyRedraw.
  StoreSetting(field, value, commit, std::is_same_v<T, bool> ? NotifyModified : PageFlags,
               KSameParameter<T>);
}

// The template's body is in this source file, so other sources can link only to the types
// instantiated here. A field of a further type needs its own line.
template void KScene::SetSetting<int>(int KSceneParameters::*, int, bool);
template void KScene::SetSetting<float>(float KSceneParameters::*, float, bool);
template void KScene::SetSetting<bool>(bool KSceneParameters::*, bool, bool);

// A colour edit compares the value given with the snapshot's colour packed
// back to 0xRRGGBB.
void KScene::SetSetting(KColor KSceneParameters::*field, int rgb, bool commit) {
  StoreSetting(field, KColor(rgb), commit, PageFlags,
               [rgb](const KColor& before, const KColor&) { return before.ToRGB() == rgb; });
}

// Records the parameters before changing them and sets modified_ directly, without telling the
// observers; a caller that wants a redraw has to ask for it. Choosing the camera that is already
// active records an item as well.
bool KScene::SetActiveCamera(unsigned id, KHistoryAction* action) {
  Record(history_, action, MakeSceneItem(action, this, settings_.Get()));
  modified_ = true;
  settings_.Record().ActiveCameraId = id;
  return true;
}

void KScene::SetCurrentMaterial(unsigned id, KHistoryAction* action) {
  // An unchanged id leaves no empty undo step behind.
  if (id == settings_.Get().CurrentMaterialId) return;
  Record(history_, action, MakeSceneItem(action, this, settings_.Get()));
  modified_ = true;
  settings_.Record().CurrentMaterialId = id;
  // Inside a larger step the caller notifies once at its end. Without a history the caller's
  // action is null too, so this notification is then sent in addition to the caller's own.
  if (action == nullptr) Notify(this, NotifyModified | NotifyAnimation);
}

KMaterial* KScene::GetCurrentMaterial() const {
  return GetMaterial(settings_.Get().CurrentMaterialId);
}

void KScene::SetViewportParameters(int index, const KPoint& rotation, const KVector& pan,
                                   float zoom, unsigned viewMode) {
  if (!views_.SetViewport(static_cast<unsigned>(index),
                          ViewportParameters{rotation, pan, zoom, viewMode}))
    WriteErrorLog("KScene::SetViewportParameters Memory error");
}

void KScene::SetActiveViewport(int view, int four) { views_.SetActive(view, four); }

// Creation ------------------------------------------------------------------

namespace {

constexpr int CreationFlags = NotifyRedraw | NotifyModified | NotifyAnimation;

// "<prefix> <sequence number>": the id's low 20 bits in decimal.
std::string NumberedName(const std::string& prefix, unsigned id) {
  // Id 0x300005 with the prefix "Light" gives "Light 5": the bits above the low 20 are dropped
  // from the name only. Names are therefore not unique and must not be used to find an object.
  return prefix + " " + std::to_string(id & 0xFFFFF);
}

// The undo step of an operation called without its caller's action; none
// without a history (or memory), and the operation goes on unrecorded.
std::unique_ptr<KHistoryAction> MakeOwnStep(KHistory* history) {
  if (history == nullptr) return nullptr;
  return MakeUniqueOrLog<KHistoryAction>(nullptr, history);
}

// The item is taken by value, so with no action to receive it, it is destroyed here together with
// any object it holds.
void AddToStep(KHistoryAction* action, std::unique_ptr<KHistoryItem> item) {
  if (action != nullptr && item != nullptr) action->AddItem(std::move(item));
}

// Operation 1 stands for an object that has come into the scene. The geometry resource's item has
// no trailing constructor argument, unlike those of the other kinds, hence the branch at compile
// time.
template <class TItem, class TObject>
void RecordArrival(KHistoryAction* action, KScene* scene, TObject* object) {
  if (action == nullptr) return;
  if constexpr (std::is_same_v<TItem, KHistoryItemSceneGeometryResource>) {
    AddToStep(action, MakeUniqueOrLog<TItem>(nullptr, action, scene, 1, object));
  } else {
    AddToStep(action, MakeUniqueOrLog<TItem>(nullptr, action, scene, 1, object, nullptr));
  }
}

}  // namespace

// Has to run before selection_ is changed, because the item is filled from the selection as it
// stands. With a null action the item becomes a history step of its own.
void KScene::RecordSelection(KHistoryAction* action) {
  std::unique_ptr<KHistoryItem> item = MakeUniqueOrLog<KHistoryItemSceneSelection>(
      nullptr, action, this, selection_.HasSingle(), selection_.GetId(), selection_.HasMulti(),
      selection_.GetIds());
  Record(history_, action, std::move(item));
}

// Makes a material and makes it the current one. Called with an action, it adds its items there
// and leaves the notification to the caller; called without, it completes a step and notifies
// itself.
KMaterial* KScene::CreateMaterial(const std::string& name, KHistoryAction* action) {
  std::unique_ptr<KHistoryAction> own;
  std::unique_ptr<KMaterial> material = MakeUniqueOrLog<KMaterial>(
      "KScene::CreateMaterial Memory error (material)", history_, this,
      objects_.NextId(KSceneObjects::MaterialIds), name.empty() ? "Unnamed surface" : name);
  if (material == nullptr) return nullptr;
  // The plain pointer is taken before Enter passes ownership to the table; from then on only made
  // may be used to reach the material.
  KMaterial* made = material.get();
  if (!objects_.Enter(material, "KScene::CreateMaterial Memory error (material)")) return nullptr;
  const bool ownStep = action == nullptr;
  if (ownStep) {
    own = MakeOwnStep(history_);
    action = own.get();
  }
  RecordArrival<KHistoryItemSceneMaterial>(action, this, made);
  SetCurrentMaterial(made->Id, action);
  // NextId only reads the counter and this call moves it on. Every failure returns earlier, so an
  // id that was not used is given out again.
  objects_.CountId(KSceneObjects::MaterialIds);
  if (ownStep) {
    if (own != nullptr) history_->AddAction(std::move(own));
    Notify(this, CreationFlags);
  }
  return made;
}

// Copies the current material's contents into a new one under the next id, then makes the copy
// current. It does nothing without a current material, and it records a step of its own since it
// takes no action.
void KScene::CloneSelectedMaterial(const std::string& name) {
  const KMaterial* current = GetCurrentMaterial();
  if (current == nullptr) return;
  std::unique_ptr<KMaterial> material =
      MakeUniqueOrLog<KMaterial>("KScene::CloneSelectedMaterial Memory error (material)", history_,
                                 this, objects_.NextId(KSceneObjects::MaterialIds), name);
  if (material == nullptr) return;
  material->Assign(*current);
  KMaterial* made = material.get();
  if (!objects_.Enter(material, "KScene::CloneSelectedMaterial Memory error (material)")) return;
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history_);
  RecordArrival<KHistoryItemSceneMaterial>(own.get(), this, made);
  SetCurrentMaterial(made->Id, own.get());
  objects_.CountId(KSceneObjects::MaterialIds);
  if (own != nullptr) history_->AddAction(std::move(own));
  Notify(this, CreationFlags);
}

// A material counts as in use when the creator of any geometry resource names it, even if no
// instance shows that resource. Resources without a creator do not hold a material back. With no
// current material the answer is false.
bool KScene::CanRemoveCurrentMaterial() const {
  const KMaterial* current = GetCurrentMaterial();
  if (current == nullptr) return false;
  return std::none_of(
      objects_.Resources().begin(), objects_.Resources().end(), [&](const auto& entry) {
        const KGeometryResourceCreator* creator = entry.second->Creator.get();
        return creator != nullptr && static_cast<unsigned>(creator->GetMaterialId()) == current->Id;
      });
}

void KScene::RemoveCurrentMaterial() {
  if (!CanRemoveCurrentMaterial()) return;
  // From here until SetCurrentMaterial below, CurrentMaterialId names a material that is no longer
  // in the table.
  std::unique_ptr<KMaterial> removed = objects_.Take<KMaterial>(settings_.Get().CurrentMaterialId);
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history_);
  if (own != nullptr) {
    std::unique_ptr<KHistoryItemSceneMaterial> item =
        MakeUniqueOrLog<KHistoryItemSceneMaterial>(nullptr, own.get(), this, std::move(removed));
    // Without an item to hold it the material is deleted here, unrecorded.
    AddToStep(own.get(), std::move(item));
  }
  // Does nothing when the item has taken the material over. Without a history, or when the item
  // could not be allocated, the material is still held here and is deleted now.
  removed.reset();
  // The first material left becomes current, or 0 when none is left. The item recorded by this
  // call still carries the removed id, so undo makes the restored material current again.
  SetCurrentMaterial(objects_.Materials().empty() ? 0 : objects_.Materials().begin()->first,
                     own.get());
  if (own != nullptr) history_->AddAction(std::move(own));
  Notify(this, CreationFlags);
}

// Makes a mesh resource, an instance that shows it and, if none is given, a material for it. The
// three enter the tables together or not at all. Selecting the instance and notifying happen only
// in a step of its own; with a caller's action both are left to the caller.
KGeometryInstance* KScene::CreateGeometryInstanceWithGeometryResourceArray(
    KGeometryResourceCreatorType creatorType, const std::string& name,
    const std::string& secondName, KHistoryAction* action, KMaterial* material) {
  const bool ownStep = action == nullptr;
  // A material passed in must already belong to the scene: it is neither entered nor recorded
  // here, only its id is used.
  const bool makesMaterial = material == nullptr;
  std::unique_ptr<KMaterial> ownMaterial;
  if (makesMaterial) {
    ownMaterial = MakeUniqueOrLog<KMaterial>(
        "KScene::CreateGeometryInstanceWithGeometryResourceArray Memory error (material)", history_,
        this, objects_.NextId(KSceneObjects::MaterialIds),
        NumberedName("Surface", objects_.NextId(KSceneObjects::MaterialIds)));
    if (ownMaterial == nullptr) return nullptr;
    material = ownMaterial.get();
  }
  // Read once and kept, because a text puts its letters under the ids that follow this one before
  // the counter is advanced.
  const unsigned resourceId = objects_.NextId(KSceneObjects::ResourceIds);
  const int materialId = static_cast<int>(material->Id);
  std::unique_ptr<KGeometryResource> resource;
  if (IsTextCreatorType(creatorType)) {
    resource = MakeUniqueOrLog<KGeometryResourceArray>(
        "KScene::CreateGeometryInstanceWithGeometryResourceArray Memory error", this, history_,
        resourceId, materialId, creatorType, name, secondName);
    // The creator ran inside the base constructor, before the array was
    // complete: once more now.
    KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(resource.get());
    if (resource == nullptr || (creator != nullptr && !creator->RebuildMesh())) {
      // Letters made before memory ran out are taken out again: every id
      // from the counter on was free before.
      objects_.RemoveResourcesFrom(resourceId);
      return nullptr;
    }
  } else {
    // The creator builds the mesh inside the constructor; a build that ran
    // out of memory on the way leaves no object with a part of its mesh.
    if (RanOutOfMemory([&] {
          resource = MakeUniqueOrLog<KGeometryResource>(
              "KScene::CreateGeometryInstanceWithGeometryResource Memory error", this, history_,
              resourceId, materialId, creatorType, name, secondName);
        }))
      resource.reset();
  }
  // Both branches above end here when they made no resource; the material made for it has not been
  // entered yet and is deleted on return.
  if (resource == nullptr) return nullptr;
  // A text has registered its letters under the ids it reserves; a failure
  // from here on takes them out again.
  auto dropLetters = [&] {
    // With resource id 40 and three letters this removes 41, 42 and 43. The resource itself is not
    // in the table yet and goes away with its pointer.
    const int children = resource->GetChildResourceCount();
    for (int i = 1; i <= children; ++i)
      RemoveGeometryResource(resourceId + static_cast<unsigned>(i));
  };
  // The name and the id come from the same unchanged counter value, so the number in the name
  // matches the id.
  std::unique_ptr<KGeometryInstance> instance = MakeUniqueOrLog<KGeometryInstance>(
      "KScene::CreateGeometryInstanceWithGeometryResource Memory error", this, history_,
      NumberedName(name, objects_.NextId(KSceneObjects::InstanceIds)),
      objects_.NextId(KSceneObjects::InstanceIds), resourceId);
  if (instance == nullptr) {
    dropLetters();
    return nullptr;
  }
  // Both plain pointers are taken before the tables receive ownership and the unique pointers can
  // no longer be used.
  KGeometryResource* madeResource = resource.get();
  KGeometryInstance* made = instance.get();
  // dropLetters reads the number of letters through resource, so a failed EnterTogether has to
  // leave resource with this function.
  if (!objects_.EnterTogether(resource, instance, ownMaterial)) {
    WriteErrorLog("KScene::CreateGeometryInstanceWithGeometryResource Memory error");
    dropLetters();
    return nullptr;
  }

  std::unique_ptr<KHistoryAction> own;
  if (ownStep) {
    own = MakeOwnStep(history_);
    action = own.get();
  }
  RecordArrival<KHistoryItemSceneGeometryInstance>(action, this, made);
  RecordArrival<KHistoryItemSceneGeometryResource>(action, this, madeResource);
  if (makesMaterial) RecordArrival<KHistoryItemSceneMaterial>(action, this, material);
  objects_.CountId(KSceneObjects::InstanceIds);
  // The counter moves on by the resource rather than by one, since a text occupies its letters'
  // ids besides its own. The next resource would otherwise meet an id already in the table.
  objects_.AdvanceResourceId(madeResource);
  if (makesMaterial) objects_.CountId(KSceneObjects::MaterialIds);
  if (ownStep) {
    SelectObject(made->Id, action);
    // SelectObject has already taken the current material from the resource's creator, so this
    // normally returns at once. It matters when the resource has no creator.
    SetCurrentMaterial(material->Id, action);
    Notify(this, CreationFlags);
    if (own != nullptr) history_->AddAction(std::move(own));
  }
  return made;
}

// Makes a group of existing objects. The group is entered first, so that its id is valid when the
// children are given it as their parent, and each of these changes goes into the same undo step.
KGeometryGroup* KScene::CreateGeometry(const std::string& name,
                                       const std::vector<unsigned>& childIds,
                                       const KMatrix& placement, KHistoryAction* action) {
  const bool ownStep = action == nullptr;
  std::unique_ptr<KGeometryGroup> group =
      MakeUniqueOrLog<KGeometryGroup>("KScene::CreateGeometry Memory error", this, history_, name,
                                      objects_.NextId(KSceneObjects::GroupIds), placement);
  if (group == nullptr) return nullptr;
  KGeometryGroup* made = group.get();
  if (!objects_.Enter(group, "KScene::CreateGeometry Memory error")) return nullptr;
  std::unique_ptr<KHistoryAction> own;
  if (ownStep) {
    own = MakeOwnStep(history_);
    action = own.get();
    if (action != nullptr) RecordSelection(action);
  }
  RecordArrival<KHistoryItemSceneGeometryGroup>(action, this, made);
  // Each id is looked up as an instance first and then as a group, so groups can be nested. Lights
  // and cameras are given no parent group.
  for (unsigned id : childIds) {
    if (KGeometryInstance* instance = GetGeometryInstance(id)) {
      instance->SetParentGroup(made->Id, action);
    } else if (KGeometryGroup* member = GetGeometryGroup(id)) {
      member->SetParentGroup(made->Id, action);
    }
  }
  made->SetChildIds(std::vector<std::uint32_t>(childIds.begin(), childIds.end()), action);
  // Runs last because it works from the children, which must be linked by then.
  made->UpdateFromChildren();
  objects_.CountId(KSceneObjects::GroupIds);
  if (ownStep) {
    Notify(this, CreationFlags);
    SelectObject(made->Id, action);
    if (own != nullptr) history_->AddAction(std::move(own));
  }
  return made;
}

namespace {

// A light or a camera: made, entered, recorded and counted, then announced
// and selected in its own step; finish adds what the kind adds to it.
template <class TItem, class T, class Finish>
T* CreateSelectable(KScene& scene, KSceneObjects& objects, KSceneObjects::Counter counter,
                    const char* message, int type, const std::string& prefix, Finish&& finish) {
  // There is no caller's action here: a light or a camera is a whole step in itself, and without a
  // history own stays null and every call below takes that null.
  KHistory* const history = scene.GetHistory();
  const unsigned id = objects.NextId(counter);
  std::unique_ptr<T> object =
      MakeUniqueOrLog<T>(message, &scene, history, NumberedName(prefix, id), id, type);
  if (object == nullptr) return nullptr;
  T* made = object.get();
  if (!objects.Enter(object, message)) return nullptr;
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history);
  RecordArrival<TItem>(own.get(), &scene, made);
  objects.CountId(counter);
  // Sent before the object is selected, so observers hear that it exists before they hear of it as
  // the selection.
  scene.Notify(&scene, CreationFlags);
  scene.SelectObject(made->Id, own.get());
  // Runs before the step is handed over, so whatever finish records is undone together with the
  // creation.
  finish(made, own.get());
  if (own != nullptr) history->AddAction(std::move(own));
  return made;
}

}  // namespace

KLight* KScene::CreateLight(int type, const std::string& prefix) {
  return CreateSelectable<KHistoryItemSceneLight, KLight>(*this, objects_, KSceneObjects::LightIds,
                                                          "KScene::CreateLight Memory error", type,
                                                          prefix, [](KLight*, KHistoryAction*) {});
}

// The new camera is already in the table when the lambda runs, so the first one finds a count of
// 1, not 0. A camera made after all others were removed becomes active in the same way.
KCamera* KScene::CreateCamera(int type, const std::string& prefix) {
  return CreateSelectable<KHistoryItemSceneCamera, KCamera>(
      *this, objects_, KSceneObjects::CameraIds, "KScene::CreateCamera Memory error", type, prefix,
      [this](KCamera* camera, KHistoryAction* action) {
        // The scene's first camera is the one the camera view shows.
        if (objects_.Cameras().size() == 1) SetActiveCamera(camera->Id, action);
      });
}

// Adds one more instance of a resource identified by id, so several instances can share one mesh.
// The resource is not looked up here; the caller has to pass a valid id.
KGeometryInstance* KScene::CreateGeometryInstance(unsigned resourceId, const std::string& prefix,
                                                  KHistoryAction* action) {
  std::unique_ptr<KGeometryInstance> instance = MakeUniqueOrLog<KGeometryInstance>(
      "KScene::CreateGeometryInstance Memory error", this, history_,
      NumberedName(prefix, objects_.NextId(KSceneObjects::InstanceIds)),
      objects_.NextId(KSceneObjects::InstanceIds), resourceId);
  if (instance == nullptr) return nullptr;
  KGeometryInstance* made = instance.get();
  if (!objects_.Enter(instance, "KScene::CreateGeometryInstance Memory error")) return nullptr;
  const bool ownStep = action == nullptr;
  std::unique_ptr<KHistoryAction> own;
  if (ownStep) {
    own = MakeOwnStep(history_);
    action = own.get();
  }
  RecordArrival<KHistoryItemSceneGeometryInstance>(action, this, made);
  objects_.CountId(KSceneObjects::InstanceIds);
  if (ownStep) {
    SelectObject(made->Id, action);
    Notify(this, CreationFlags);
    if (own != nullptr) history_->AddAction(std::move(own));
  }
  return made;
}

// The texture's name comes from the path: "maps.v2/wood" gives "wood", whereas cutting the
// extension first would leave only "maps". Selecting nothing and telling no observer, it leaves
// both to the caller.
KTexture* KScene::CreateTexture(const std::string& path, KFileProblem& problem,
                                std::string& information, KHistoryAction* action) {
  problem = {};
  // The file's name first, then its extension: a dot in a folder's name
  // must not cut the name of a file that has none.
  std::unique_ptr<KTexture> texture = MakeUniqueOrLog<KTexture>(
      "KScene::CreateTexture Memory error", this, history_,
      RemoveFileExtension(GetFileNameFromPath(path)), objects_.NextId(KSceneObjects::TextureIds));
  if (texture == nullptr) {
    problem = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    return nullptr;
  }
  // The image is read before the texture enters the table, so a file that cannot be loaded changes
  // neither the table nor the id counter; problem then holds the reason.
  if (!texture->LoadImageFile(path, problem, information)) return nullptr;
  KTexture* made = texture.get();
  if (!objects_.Enter(texture, "KScene::CreateTexture Memory error")) {
    problem = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    return nullptr;
  }
  if (action != nullptr) {
    RecordArrival<KHistoryItemSceneTexture>(action, this, made);
  } else if (std::unique_ptr<KHistoryAction> own = MakeOwnStep(history_)) {
    RecordArrival<KHistoryItemSceneTexture>(own.get(), this, made);
    history_->AddAction(std::move(own));
  }
  objects_.CountId(KSceneObjects::TextureIds);
  return made;
}

void KScene::DeleteTexture(unsigned id) {
  KTexture* texture = GetTexture(id);
  if (texture == nullptr) return;
  // Done while the texture is still in the scene, so the object kept for undo no longer has its GL
  // texture.
  texture->DeleteGLTexture();
  std::unique_ptr<KTexture> removed = objects_.Take<KTexture>(id);
  // Without a history removed still owns the texture and deletes it on return.
  std::unique_ptr<KHistoryAction> own = MakeOwnStep(history_);
  if (own != nullptr) {
    // Without an item to hold it the texture is deleted here, unrecorded.
    AddToStep(own.get(), MakeUniqueOrLog<KHistoryItemSceneTexture>(nullptr, own.get(), this,
                                                                   std::move(removed)));
    history_->AddAction(std::move(own));
  }
}

// Selection -----------------------------------------------------------------

bool KScene::SelectObject(unsigned id, KHistoryAction* action) {
  // Any call ends the picking of a pivot centre, even one that returns early because the selection
  // stays the same.
  pivotCenterPicking_ = false;
  if (id == 0 && selection_.IsEmpty()) return false;
  if (id != 0 && id == selection_.GetId() && selection_.HasSingle()) return false;
  const bool found =
      id != 0 && (GetGeometryInstance(id) != nullptr || GetGeometryGroup(id) != nullptr ||
                  objects_.Find<KLight>(id) != nullptr || objects_.Find<KCamera>(id) != nullptr);
  // An id that names no instance, group, light or camera is treated as 0, so it clears the
  // selection rather than leaving the old one.
  const unsigned newId = found ? id : 0;
  // Only an unknown id can meet this condition, since a repeated one has returned above. With no
  // single selection and a stored id of 0, asking for an unknown 77 changes nothing: no step is
  // recorded, yet the result is true.
  if (id != 0 && found == selection_.HasSingle() && newId == selection_.GetId()) return true;

  std::unique_ptr<KHistoryAction> own;
  if (action == nullptr) {
    own = MakeOwnStep(history_);
    action = own.get();
  }
  if (action != nullptr) RecordSelection(action);
  // Selecting an instance also makes its material current, found through its resource's creator.
  // Groups, lights, cameras and an empty selection leave the current material alone.
  if (const KGeometryInstance* instance = GetGeometryInstance(newId)) {
    if (const KGeometryResource* resource = GetGeometryResource(instance->ResourceId)) {
      if (resource->Creator != nullptr) {
        SetCurrentMaterial(static_cast<unsigned>(resource->Creator->GetMaterialId()), action);
      }
    }
  }
  // The step can be closed before selection_ changes because its item already holds the old
  // selection. The observers come last and see the new one.
  if (own != nullptr) history_->AddAction(std::move(own));
  selection_.SelectSingle(newId);
  NotifySelectionChanged();
  return true;
}

// Grows the selection by one instance or group. An existing multi selection takes the id unless it
// has it, an empty selection becomes a single one through SelectObject, and a single one turns
// into a multi selection. False means that nothing changed and nothing was recorded.
bool KScene::AddToSelection(unsigned id, KHistoryAction* action) {
  auto groupable = [this](unsigned candidate) {
    return GetGeometryInstance(candidate) != nullptr || GetGeometryGroup(candidate) != nullptr;
  };
  if (!groupable(id)) return false;
  if (selection_.HasMulti()) {
    if (selection_.Contains(id)) return false;
    RecordSelection(action);
    selection_.AddToMulti(id);
    NotifySelectionChanged();
    return true;
  }
  if (!selection_.HasSingle()) return SelectObject(id, action);
  // The object selected so far must be groupable as well: with a light selected, adding an
  // instance is refused and the light stays selected.
  if (!groupable(selection_.GetId()) || id == selection_.GetId()) return false;
  RecordSelection(action);
  selection_.StartMulti(id);
  NotifySelectionChanged();
  return true;
}

// Works on a multi selection only. A single selection is cleared with SelectObject(0) instead.
bool KScene::RemoveFromSelection(unsigned id, KHistoryAction* action) {
  if ((GetGeometryInstance(id) == nullptr && GetGeometryGroup(id) == nullptr) ||
      !selection_.HasMulti() || !selection_.Contains(id)) {
    return false;
  }
  RecordSelection(action);
  selection_.RemoveFromMulti(id);
  NotifySelectionChanged();
  return true;
}

// Grouping needs at least two selected ids, and none of the instances or groups among them may
// already be in a group, so that no object is taken from its present parent.
bool KScene::CanGroupSelection() const {
  if (!selection_.HasMulti() || selection_.GetIds().size() < 2) return false;
  for (unsigned id : selection_.GetIds()) {
    if (const KGeometryInstance* instance = GetGeometryInstance(id)) {
      if (instance->Parameters.InGroup) return false;
    } else if (const KGeometryGroup* group = GetGeometryGroup(id)) {
      if (group->Parameters.InGroup) return false;
    }
  }
  return true;
}

template <class T>
T* KScene::GetSelected() const {
  // A multi selection gives null for every type. Scene object types are looked up by id in their
  // table; any other type is taken as a creator, reached from the selected instance through its
  // resource. Asking for the box creator while a sphere is selected gives null, because the cast
  // fails.
  if (!selection_.HasSingle()) return nullptr;
  if constexpr (std::is_same_v<T, KGeometryInstance> || std::is_same_v<T, KGeometryGroup> ||
                std::is_same_v<T, KLight> || std::is_same_v<T, KCamera>) {
    return objects_.Find<T>(selection_.GetId());
  } else {
    const KGeometryInstance* instance = objects_.Find<KGeometryInstance>(selection_.GetId());
    if (instance == nullptr) return nullptr;
    const KGeometryResource* resource = GetGeometryResource(instance->ResourceId);
    if (resource == nullptr) return nullptr;
    return dynamic_cast<T*>(resource->Creator.get());
  }
}

// As with SetSetting, a new creator type needs a line here before other sources can ask for it.
template KGeometryInstance* KScene::GetSelected() const;
template KGeometryGroup* KScene::GetSelected() const;
template KLight* KScene::GetSelected() const;
template KCamera* KScene::GetSelected() const;
template KGeometryResourceBaseCreator* KScene::GetSelected() const;
template KGeometryResourceGeometryCreator* KScene::GetSelected() const;
template KGeometryResourceTorusCreator* KScene::GetSelected() const;
template KGeometryResourceBoxCreator* KScene::GetSelected() const;
template KGeometryResourcePlaneCreator* KScene::GetSelected() const;
template KGeometryResourceTexturedPlaneCreator* KScene::GetSelected() const;
template KGeometryResourceCylinderCreator* KScene::GetSelected() const;
template KGeometryResourceGearCreator* KScene::GetSelected() const;
template KGeometryResourceArrowCreator* KScene::GetSelected() const;
template KGeometryResourceTextCreator* KScene::GetSelected() const;
template KGeometryResourceExtrudeCreator* KScene::GetSelected() const;
template KGeometryResourceSphereCreator* KScene::GetSelected() const;
template KGeometryResourceExtrudedSphereCreator* KScene::GetSelected() const;

// The document -----------------------------------------------------------------

namespace {

template <class Map>
unsigned LowestId(const Map& map) {
  // The first key is the lowest as long as the map is ordered by id. 0 stands for an empty table,
  // so it cannot serve as an object's id.
  return map.empty() ? 0 : map.begin()->first;
}

}  // namespace

// The document's path and the modified mark change only after the file is written. A failed save
// leaves both as they were and the reason in saveProblem_.
bool KScene::SaveAs(const std::string& target) {
  const std::string documentPath = KSceneDocumentWriter::DocumentPath(target);
  if (!KSceneDocumentWriter(*this).SaveFile(documentPath, "KScene::SaveAs", saveProblem_))
    return false;
  path_ = documentPath;
  modified_ = false;
  return true;
}

bool KScene::Load(const std::string& filePath) {
  // Read once; every reader takes a view of its chunk's bytes.
  KFileBytes bytes;
  // Cleared so that a value found after the read comes from the read and not from some earlier
  // call.
  errno = 0;
  loadRefusal_.clear();
  loadProblem_ = {};
  // Stays false when memory runs out before the assignment, so that case also ends in the failure
  // branch below.
  bool read = false;
  const bool outOfMemory = RanOutOfMemory([&] {
    read = ReadRegularFile(filePath, bytes, "KScene::Load Memory error",
                           KSceneDocumentReader::MaxDocumentSize);
  });
  if (!read) {
    // Copied at once, since the calls that look for the reason may overwrite errno.
    const int error = errno;
    if (outOfMemory) {
      loadProblem_ = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    } else {
      // The reasons are tried from the most exact to the vaguest: what opening the file reveals,
      // then a size above the limit, then the system's error text, and a general sentence when
      // errno is 0.
      loadProblem_ = KFileProblem::OfOpening(filePath);
      if (!loadProblem_.IsSet())
        loadProblem_ =
            KRegularFile(filePath).Size() > KSceneDocumentReader::MaxDocumentSize
                ? KSceneDocumentReader::TooLargeProblem()
                : KFileProblem::CannotOpen(error != 0 ? std::strerror(error) : "it cannot be read");
    }
    if (error != 0)
      WriteErrorLog("KScene::Load Can not open file '%s': %s", filePath.c_str(),
                    std::strerror(error));
    else
      WriteErrorLog("KScene::Load Can not open file '%s'", filePath.c_str());
    return false;
  }
  // Set only while LoadDocument runs, so that a refusal can name the file. A document loaded from
  // bytes alone is called "the document".
  loadName_ = filePath;
  const bool loaded = LoadDocument(std::string_view(bytes.data(), bytes.size()));
  loadName_.clear();
  if (!loaded) return false;
  // Reached only after a full load, so a failed one keeps the former path.
  path_ = filePath;
  return true;
}

bool KScene::LoadDocument(std::string_view bytes) {
  loadRefusal_.clear();
  loadProblem_ = {};
  // A damaged document may repeat one complaint millions of times: each
  // kind is logged once, with its count at the end.
  KLogRepeats repeats;
  // Every mesh the document builds counts against one budget, of the
  // memory the process may still take (or the counts a caller set).
  KBuildBudget budget(loadBudgetVertices_, loadBudgetFaces_);
  // First what the document will build, added up from its records without
  // building: the stored meshes' counts and the first request of each
  // creator's build. A document that cannot fit is refused before any of
  // its meshes takes memory. (Only its bytes are held against the budget:
  // the faces of a creator that stopped at its vertices are an estimate,
  // which the counts a caller set must not be refused for.)
  KBuildBudget probe = budget;
  const bool probeOutOfMemory = RanOutOfMemory([&] {
    // Runs inside the guard, as do the probe's own allocations. The two budgets are declared
    // outside because the checks after it and the real read need them.
    budget = KBuildBudget::ForMachine(loadBudgetVertices_, loadBudgetFaces_);
    // The probe counts on a copy, so its estimate does not use up the budget of the real read.
    // Probing is switched on after the copy and therefore affects the copy alone.
    probe = budget;
    probe.SetProbing(true);
    // The probe takes the first tenth of the progress range and the real read the rest.
    KProgress::Part part(0.0, 0.1);
    ProbeDocument(bytes, probe);
  });
  if (probeOutOfMemory) {
    WriteErrorLog("KScene::LoadDocument Memory error");
    loadProblem_ = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    return false;
  }
  // Returns with loadProblem_ still empty, which lets a caller tell a cancelled load from a failed
  // one.
  if (KProgress::Cancelled()) return false;
  if (probe.Bytes() > probe.MaxBytes()) {
    RefuseLoad(probe);
    return false;
  }
  KProgress::Part part(0.1, 1.0);
  bool loaded = false;
  // Memory running out anywhere refuses the document; no step of a load
  // goes on with a part missing.
  const bool outOfMemory = RanOutOfMemory([&] {
    // The scope covers both the reading and FinishLoad, so whatever is built in either counts
    // against the same budget.
    KBuildBudget::Scope scope(&budget);
    KSceneDocumentReader reader(*this, objects_, settings_, views_);
    loaded = reader.LoadChunks(bytes);
    if (loaded) FinishLoad();
    // The reader's reason stands unless memory or the budget ran out.
    if (!loaded) TryAllocate([&] { loadProblem_ = reader.Problem(); });
  });
  // Tested before the budget and the reader's result, since a read cut short by memory gives no
  // reliable answer to either.
  if (outOfMemory) {
    WriteErrorLog("KScene::LoadDocument Memory error");
    loadProblem_ = KFileProblem::OutOfMemory(KMemoryShortage::Now());
    return false;
  }
  // Checked even if the reader reported success, because a mesh that went over the budget makes
  // the whole document unacceptable.
  if (budget.Exceeded()) {
    RefuseLoad(budget);
    return false;
  }
  return loaded;
}

// Declared first, the scratch scene outlives the reader that refers to its tables, and everything
// read into it is deleted at the end. It has no history, so nothing is recorded, and the scene
// being loaded is not touched.
void KScene::ProbeDocument(std::string_view bytes, KBuildBudget& probe) const {
  // A scratch scene takes what the reader makes; the probe's builds all
  // stop at their first request, and its complaints are the real read's
  // to make.
  KScene scratch(nullptr);
  KLogRepeats quiet(KLogRepeats::Quiet);
  KBuildBudget::Scope scope(&probe);
  KSceneDocumentReader reader(scratch, scratch.objects_, scratch.settings_, scratch.views_);
  // The result is ignored on purpose: only the totals in probe matter, and the real read reports
  // what is wrong with the document.
  reader.LoadChunks(bytes);
}

void KScene::RefuseLoad(const KBuildBudget& budget) {
  // Building the text needs memory, which may be short at this very moment. If that fails the load
  // is still refused, only with less to say about it.
  TryAllocate([&] {
    loadRefusal_ = (loadName_.empty() ? std::string("the document") : "'" + loadName_ + "'") +
                   " is too large to open: " + budget.Refusal();
    loadProblem_ = KFileProblem::OutOfMemory(KMemoryShortage::Of(budget));
  });
  WriteErrorLog("KScene::RefuseLoad %s", loadRefusal_.c_str());
}

void KScene::FinishLoad() {
  // The counters must pass every id that was read, or the next new object would be given one
  // already in use. Members are linked only now, when all the tables are filled.
  objects_.RaiseCountersPastTables();
  objects_.LinkGroupMembers();

  // Picks what is selected at first: the lowest id among the groups, then instances, lights and
  // cameras. Without groups and with instances 4 and 9, it is 4; an empty scene gives 0.
  unsigned selected = LowestId(objects_.Groups());
  if (selected == 0) selected = LowestId(objects_.Instances());
  if (selected == 0) selected = LowestId(objects_.Lights());
  if (selected == 0) selected = LowestId(objects_.Cameras());
  // Set directly, without an undo item or a notification, since opening a document is not an edit.
  selection_.SelectSingle(selected);

  // Reads the selection just made, so it has to follow it. The selected instance's material
  // becomes current in place of the one read; otherwise the lowest material does, and with no
  // materials the value stays as read.
  if (KGeometryResourceBaseCreator* creator = GetSelected<KGeometryResourceBaseCreator>())
    settings_.Record().CurrentMaterialId = static_cast<unsigned>(creator->GetMaterialId());
  else if (!objects_.Materials().empty())
    settings_.Record().CurrentMaterialId = LowestId(objects_.Materials());
  // Comes last, so that nothing done while loading leaves the fresh document marked as modified.
  modified_ = false;
}
