#include "ui/pages/kpageset.h"

#include "core/klog.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/pages/kextrudepage.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kplaceholderpage.h"
#include "ui/pages/kscenepage.h"
#include "ui/pages/ktimelinepage.h"

namespace {

using Factory = std::unique_ptr<KPropertyPage> (*)(KPageHost& host, KPage* page);

template <class T>
std::unique_ptr<KPropertyPage> Make(KPageHost& host, KPage* page) {
  return std::make_unique<T>(host, page);
}

struct PageEntry {
  const char* title;
  bool permanent;
  Factory make;
};

// The pages in their order: the title they are made with, whether their
// button is permanent, and the class that builds and refreshes them.
const PageEntry Pages[KPageSet::Count] = {
    {"Geometry", true, &Make<KPlaceholderPage>},  // geometry creation buttons
    {"Surface", true, &Make<KPlaceholderPage>},
    {"Camera", true, &Make<KPlaceholderPage>},  // camera creation buttons
    {"Light", true, &Make<KPlaceholderPage>},   // light creation buttons
    {"Timeline", true, &Make<KTimelinePage>},
    {"Scene", true, &Make<KScenePage>},
    {"Extrude", false, &Make<KExtrudePage>},
    {"Torus", false, &Make<KPlaceholderPage>},
    {"Cylinder", false, &Make<KPlaceholderPage>},
    {"Box", false, &Make<KPlaceholderPage>},
    {"Sphere", false, &Make<KPlaceholderPage>},
    {"Extruded sphere", false, &Make<KPlaceholderPage>},
    {"Plane", false, &Make<KPlaceholderPage>},
    {"Text", false, &Make<KPlaceholderPage>},
    {"Gear-wheel", false, &Make<KPlaceholderPage>},
    {"Arrow", false, &Make<KPlaceholderPage>},
    {"Textured plane", false, &Make<KPlaceholderPage>},
    {"Point and directional light", false, &Make<KPlaceholderPage>},
    {"Free and target camera", false, &Make<KPlaceholderPage>},
    {"Presentation camera", false, &Make<KPlaceholderPage>},
    {"Geometry", false, &Make<KPlaceholderPage>},  // a stored (imported) mesh
};

struct KindPage {
  int type;
  int index;
  const char* title;  // null: the page keeps its title
};

// The page of a selected instance by its resource's creator type.
const KindPage InstancePages[] = {
    {1, KPageSet::Extrude, "Radial extrude"},
    {2, KPageSet::Extrude, "Linear extrude"},
    {3, KPageSet::Torus, nullptr},
    {4, KPageSet::Cylinder, nullptr},
    {5, KPageSet::Box, nullptr},
    {6, KPageSet::Sphere, nullptr},
    {7, KPageSet::Plane, nullptr},
    {8, KPageSet::Text, nullptr},
    {9, KPageSet::Gear, nullptr},
    {10, KPageSet::Arrow, nullptr},
    {11, KPageSet::ExtrudedSphere, nullptr},
    {12, KPageSet::TexturedPlane, nullptr},
    {13, KPageSet::Geometry, nullptr},
};

// The page of a selected light, and of a selected camera, by its type.
const KindPage LightPages[] = {
    {0, KPageSet::Light, "Point light"},
    {1, KPageSet::Light, "Directional light"},
};
const KindPage CameraPages[] = {
    {0, KPageSet::Camera, "Free camera"},
    {1, KPageSet::Camera, "Target camera"},
    {2, KPageSet::Camera, "Photo target"},
    {3, KPageSet::PresentationCamera, nullptr},
};

template <std::size_t N>
KPageSet::Choice Find(const KindPage (&table)[N], int type, bool lightOrCamera) {
  KPageSet::Choice choice;
  for (const KindPage& entry : table) {
    if (entry.type == type) {
      choice.index = entry.index;
      choice.title = entry.title != nullptr ? entry.title : "";
      choice.lightOrCamera = lightOrCamera;
    }
  }
  return choice;
}

}  // namespace

KPageSet::KPageSet(KPageHost& host) : host_(host) {}

KPageSet::~KPageSet() = default;

bool KPageSet::Build(KPageContainer* container) {
  container_ = container;
  for (const PageEntry& entry : Pages) {
    auto* page = new KPage(container, entry.permanent);
    page->SetTitle(QString::fromLatin1(entry.title));
    pages_.push_back(page);
    objects_.push_back(entry.make(host_, page));
    if (!objects_.back()->Build()) {
      WriteErrorLog("KPageSet::Build The page \"%s\" cannot be made", entry.title);
      return false;
    }
  }
  return true;
}

KPage* KPageSet::Page(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

KPropertyPage* KPageSet::PageObject(int index) const {
  return index >= 0 && index < static_cast<int>(objects_.size()) ? objects_[index].get() : nullptr;
}

KPageSet::Choice KPageSet::PageOfSelection(const KScene& scene) {
  if (const KGeometryInstance* instance = scene.GetSelectedGeometryInstance()) {
    const KGeometryResource* resource = scene.GetGeometryResource(instance->ResourceId);
    return resource != nullptr ? Find(InstancePages, resource->GetCreatorType(), false) : Choice();
  }
  if (const KLight* light = scene.GetSelectedLight()) {
    return Find(LightPages, light->Parameters.Type, true);
  }
  if (const KCamera* camera = scene.GetSelectedCamera()) {
    return Find(CameraPages, camera->Parameters.Type, true);
  }
  return Choice();
}

void KPageSet::SelectionChanged() {
  for (const auto& object : objects_) {
    object->SelectionChanged();
  }
  const KScene* scene = host_.Scene();
  if (scene == nullptr || container_ == nullptr) {
    return;
  }
  KPage* timeline = Page(Timeline);
  KPage* surface = Page(Surface);
  const bool behind = timeline->IsActive() || surface->IsActive();
  const Choice choice = PageOfSelection(*scene);
  if (choice.index >= 0) {
    KPage* page = Page(choice.index);
    if (!choice.title.empty()) {
      page->SetTitle(QString::fromLatin1(choice.title.c_str()));
    }
    PageObject(choice.index)->Refresh();
    const bool stay = timeline->IsActive() || (!choice.lightOrCamera && surface->IsActive());
    if (stay) {
      page->ShowPageButton();
    } else {
      page->Activate();
    }
    return;
  }
  const bool several = scene->GetSelectedGeometryGroup() != nullptr || scene->HasMultiSelection();
  container_->HideTemporaryPages();
  if (several && behind) {
    timeline->Activate();
  }
}

void KPageSet::RefreshSelectionPage() {
  const KScene* scene = host_.Scene();
  if (scene == nullptr) {
    return;
  }
  const Choice choice = PageOfSelection(*scene);
  if (choice.index >= 0) {
    PageObject(choice.index)->Refresh();
  } else if (scene->GetSelectedGeometryGroup() != nullptr) {
    host_.UpdateFrameBarKeys();
  }
}
