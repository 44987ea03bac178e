#pragma once

#include "ui/pages/kpropertypage.h"

class KGeometryResourceBaseCreator;
class KGroupBox;
class KGroupBoxContainer;

// The base of the pages of a selected geometry instance, one per creator
// kind: the common groups every such page carries ("Properties",
// "Distortions" and "Events") and the refresh they share.
//
// "Properties": the kind, the instance's name (renamed live) and visible
// flag, its id, the surface and the smoothing angle of its creator, and
// "Edit surface", which makes that surface current and shows the surface
// page. "Distortions" (collapsed at first): the distortion type and its
// maximum range, enabled only for noise.
//
// Refresh: without a scene nothing; with a selected instance its name,
// visibility and smoothing angle; when the selection's creator is of the
// page's kind (HasCreator) the surface list (selecting the creator's
// surface, or nothing when no surface has its id), the distortions, the
// events, the id and the page's own parameters (RefreshParameters); the
// frame bar's key marks whenever there is a scene.
class KGeometryObjectPage : public KPropertyPage {
 public:
  using KPropertyPage::KPropertyPage;

  void Refresh() override;

  // Built by the page, in this order, first and last of its groups.
  KGroupBox* CreatePropertiesGroup(KGroupBoxContainer* container, const char* kind);
  KGroupBox* CreateDistortionsGroup(KGroupBoxContainer* container);
  KGroupBox* CreateEventsGroup(KGroupBoxContainer* container);
  // The distortion group of the page from the creator; nothing when either
  // is null.
  void RefreshDistortionsGroup(const KGeometryResourceBaseCreator* creator, KGroupBox* group);

  KGroupBox* Properties() const { return properties_; }
  KGroupBox* Distortions() const { return distortions_; }
  KGroupBox* Events() const { return events_; }

  // Makes the selected creator's surface the current one and shows the
  // surface page, after committing a value being typed.
  void EditSurfaceClick();

 protected:
  // Whether the selected instance's creator is of the page's kind.
  virtual bool HasCreator() const = 0;
  // The page's own parameter groups from the selected creator.
  virtual void RefreshParameters() {}

  KGroupBox* properties_ = nullptr;
  KGroupBox* distortions_ = nullptr;
  KGroupBox* events_ = nullptr;
};
