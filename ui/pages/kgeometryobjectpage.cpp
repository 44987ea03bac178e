/*
 * Builds the groups shared by the pages of geometry instances and fills them from the selection.
 * Edits travel from a row through its binding to the instance or its creator, while Refresh
 * carries values back, partly through the bindings and partly by writing to controls found by
 * name. The Create methods store their groups in members that Refresh reads later, so a page has
 * to build them first. A derived page takes part through HasCreator, which gates everything that
 * depends on the creator, and RefreshParameters, which runs after the shared groups.
 */
#include "ui/pages/kgeometryobjectpage.h"

#include <QString>

#include "objects/kgeometryinstance.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "scene/kscene.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kpage.h"
#include "ui/pages/keventsgroup.h"
#include "ui/pages/kobjectbindings.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kpageset.h"

namespace {

using Creator = KGeometryResourceBaseCreator;

// Shortens the getters below. Each of them copies a single field out of the returned reference at
// once, so no binding holds on to the block between calls.
const KGeometryResourceBaseCreatorParameters& Common(const Creator& creator) {
  return creator.GetCommonParameters();
}

}  // namespace

// Name and visibility are bound to the selected object, surface and smoothing angle to its
// creator. The control names "cmbMaterials" and "edtGeometryID" are looked up again in Refresh, so
// they must change in both places together.
KGroupBox* KGeometryObjectPage::CreatePropertiesGroup(KGroupBoxContainer* container,
                                                      const char* kind) {
  // The list is filled and picked by the refresh; a pick records its step
  // at once.
  KPageBinding material = KPageBinding::Of(&Creator::SetMaterialId,
                                           [](const Creator& c) { return Common(c).MaterialId; });
  // A row without a getter is passed over by the row refresh, which would otherwise try to show an
  // id in a list that may not hold its items yet. The setter stays, so picks still reach the
  // creator.
  material.get = nullptr;
  properties_ = CreateGroup(
      container, "Properties", 207,
      {
          KPageRow::Label("Object", kind),
          KPageRow::Edit("Name in scene", "edtObjectName").Width(110).Bind(KObjectBindings::Name()),
          KPageRow::Check("Visible", "cbObjectVisible")
              .AtLeft(14)
              .Width(95)
              .MarkRight()
              .Bind(KObjectBindings::Visible()),
          KPageRow::ReadOnlyEdit("Geometry ID", "edtGeometryID").Width(70),
          KPageRow::Combo("Surface", "cmbMaterials").Width(115).Bind(material),
          KPageRow::Button("Edit surface", [this] { EditSurfaceClick(); }).Width(115),
          KPageRow::Int("Smooth angle", "edtSmoothAngle")
              .AtLeft(15)
              .Widths(70, 50)
              .Range(0, 179)
              .Initial(100)
              .Bind(KPageBinding::Of(&Creator::SetSmoothAngle,
                                     [](const Creator& c) { return Common(c).SmoothAngle; })),
      });
  return properties_;
}

// The group has its own column positions instead of the default layout, and the pointer is kept
// for Refresh.
KGroupBox* KGeometryObjectPage::CreateDistortionsGroup(KGroupBoxContainer* container) {
  GroupLayout layout;
  layout.labelLeft = 10;
  layout.labelWidth = 77;
  layout.valueLeft = 90;
  layout.controlLeft = 10;
  KPageBinding range = KPageBinding::Of(&Creator::SetDistortionMaxRange, [](const Creator& c) {
    return Common(c).DistortionMaxRange;
  });
  // Type 1 is the "Noise" item of the list below. With type 0, "None", the predicate is false and
  // the range edit is disabled; it is also disabled when the id leads to no creator.
  range.EnabledWhen<Creator>([](const Creator& c) { return Common(c).DistortionType == 1; });
  distortions_ = CreateGroup(
      container, "Distortions", 195,
      {
          KPageRow::Combo("Type", "cmbDistortionType")
              .At(90, 15)
              .Width(95)
              .Items({{0, "None"}, {1, "Noise"}})
              .Bind(KPageBinding::Of(&Creator::SetDistortionType,
                                     [](const Creator& c) { return Common(c).DistortionType; })),
          KPageRow::Float("Max dist.", "edtDistortionMaxRange")
              .AtLeft(10)
              .Widths(80, 70)
              .Range(0, 0.5)
              .Initial(0.02)
              .Bind(range),
      },
      layout);
  // The group is null when it could not be created; the caller gets that null back and can fail
  // its own Build.
  if (distortions_ != nullptr) {
    distortions_->SetExpanded(false);
  }
  return distortions_;
}

KGroupBox* KGeometryObjectPage::CreateEventsGroup(KGroupBoxContainer* container) {
  events_ = KEventsGroup::Create(*this, container);
  return events_;
}

// The creator serves only as a sign that there is something to show: the rows read their values
// through their own bindings, not from this pointer.
void KGeometryObjectPage::RefreshDistortionsGroup(const KGeometryResourceBaseCreator* creator,
                                                  KGroupBox* group) {
  if (creator != nullptr && group != nullptr) {
    RefreshRows(group);
  }
}

void KGeometryObjectPage::Refresh() {
  KScene* scene = Scene();
  if (scene == nullptr) {
    return;
  }
  // Without a selected instance the controls keep what they last showed, and only the key marks at
  // the end are updated.
  if (const KGeometryInstance* instance = scene->GetSelected<KGeometryInstance>()) {
    // Name, visibility and smoothing angle (the rows whose object is there).
    RefreshRows(properties_);
    // HasCreator may be true only while the selection really has a creator, because the pointer
    // fetched below is used without a further test.
    if (HasCreator()) {
      // Everything else always follows the selection; a surface id that
      // names no surface selects nothing in the list.
      const KGeometryResourceBaseCreator* creator =
          scene->GetSelected<KGeometryResourceBaseCreator>();
      auto* combo = dynamic_cast<KImageComboBox*>(
          KPageControls::FindControlByName(properties_, "cmbMaterials"));
      // This stands in for the getter removed in CreatePropertiesGroup: the items and the picked
      // id are supplied together, so surfaces added since the last refresh can appear.
      KPageControls::FillMaterialsCombo(scene, combo, creator->GetMaterialId());
      RefreshDistortionsGroup(creator, distortions_);
      KEventsGroup::Refresh(*this, instance, events_);
      // The id row has no binding, so its text is written here directly.
      KPageControls::SetEditTextByName(properties_, "edtGeometryID", QString::number(instance->Id));
      RefreshParameters();
    }
  }
  Host().UpdateFrameBarKeys();
}

void KGeometryObjectPage::EditSurfaceClick() {
  // Comes before the creator is looked up, so that a value still being typed is committed while
  // the present selection and surface are current.
  Host().BounceFocus();
  KScene* scene = Scene();
  if (scene == nullptr) {
    return;
  }
  const KGeometryResourceBaseCreator* creator = scene->GetSelected<KGeometryResourceBaseCreator>();
  if (creator == nullptr) {
    return;
  }
  // The surface is made current before its page is activated, so the page opens on the right one.
  // If the host has no such page, the surface still becomes current.
  scene->SetCurrentMaterial(static_cast<unsigned>(creator->GetMaterialId()), nullptr);
  if (KPage* surface = Host().PageAt(KPageSet::Surface)) {
    surface->Activate();
  }
}
