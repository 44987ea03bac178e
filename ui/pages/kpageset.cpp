#include "ui/pages/kpageset.h"

#include "core/klog.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/pages/karrowpage.h"
#include "ui/pages/kboxpage.h"
#include "ui/pages/kcamerapage.h"
#include "ui/pages/kcreationbuttonspage.h"
#include "ui/pages/kcylinderpage.h"
#include "ui/pages/kextrudedspherepage.h"
#include "ui/pages/kextrudepage.h"
#include "ui/pages/kgearpage.h"
#include "ui/pages/klightpage.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kplaingeometrypage.h"
#include "ui/pages/kplanepage.h"
#include "ui/pages/kpresentationcamerapage.h"
#include "ui/pages/kscenepage.h"
#include "ui/pages/kspherepage.h"
#include "ui/pages/ksurfacepage.h"
#include "ui/pages/ktextpage.h"
#include "ui/pages/ktexturedplanepage.h"
#include "ui/pages/ktimelinepage.h"
#include "ui/pages/ktoruspage.h"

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
    {"Geometry", true, &Make<KCreationButtonsPageOf<KCreationButtonsPage::Kind::Geometry>>},
    {"Surface", true, &Make<KSurfacePage>},
    {"Camera", true, &Make<KCreationButtonsPageOf<KCreationButtonsPage::Kind::Camera>>},
    {"Light", true, &Make<KCreationButtonsPageOf<KCreationButtonsPage::Kind::Light>>},
    {"Timeline", true, &Make<KTimelinePage>},
    {"Scene", true, &Make<KScenePage>},
    {"Extrude", false, &Make<KExtrudePage>},
    {"Torus", false, &Make<KTorusPage>},
    {"Cylinder", false, &Make<KCylinderPage>},
    {"Box", false, &Make<KBoxPage>},
    {"Sphere", false, &Make<KSpherePage>},
    {"Extruded sphere", false, &Make<KExtrudedSpherePage>},
    {"Plane", false, &Make<KPlanePage>},
    {"Text", false, &Make<KTextPage>},
    {"Gear-wheel", false, &Make<KGearPage>},
    {"Arrow", false, &Make<KArrowPage>},
    {"Textured plane", false, &Make<KTexturedPlanePage>},
    {"Point and directional light", false, &Make<KLightPage>},
    {"Free and target camera", false, &Make<KCameraPage>},
    {"Presentation camera", false, &Make<KPresentationCameraPage>},
    {"Geometry", false, &Make<KPlainGeometryPage>},  // a stored (imported) mesh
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
    objects_.emplace_back();
    if (entry.permanent && !BuildPage(static_cast<int>(pages_.size()) - 1, false)) {
      return false;
    }
  }
  return true;
}

bool KPageSet::BuildPage(int index, bool late) {
  const PageEntry& entry = Pages[index];
  std::unique_ptr<KPropertyPage>& object = objects_[static_cast<std::size_t>(index)];
  // A page built while an object is selected must not write the values its
  // controls start with to it: their handlers stay quiet.
  host_.BeginUpdate();
  object = entry.make(host_, pages_[static_cast<std::size_t>(index)]);
  const bool ok = object->Build();
  // A page built after the set was made has missed the selection changes
  // so far: it hears of the selection it starts with, as the others did.
  if (ok && late) object->SelectionChanged();
  host_.EndUpdate();
  if (!ok) {
    WriteErrorLog("KPageSet::BuildPage The page \"%s\" cannot be made", entry.title);
  }
  return ok;
}

KPage* KPageSet::Page(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

KPropertyPage* KPageSet::PageObject(int index) {
  if (index < 0 || index >= static_cast<int>(objects_.size())) return nullptr;
  // A page whose building failed keeps what it made; the failure is logged.
  if (!objects_[static_cast<std::size_t>(index)]) BuildPage(index, true);
  return objects_[static_cast<std::size_t>(index)].get();
}

bool KPageSet::IsBuilt(int index) const {
  return index >= 0 && index < static_cast<int>(objects_.size()) &&
         objects_[static_cast<std::size_t>(index)] != nullptr;
}

KPageSet::Choice KPageSet::PageOfSelection(const KScene& scene) {
  if (const KGeometryInstance* instance = scene.GetSelected<KGeometryInstance>()) {
    const KGeometryResource* resource = scene.GetGeometryResource(instance->ResourceId);
    return resource != nullptr ? Find(InstancePages, resource->GetCreatorType(), false) : Choice();
  }
  if (const KLight* light = scene.GetSelected<KLight>()) {
    return Find(LightPages, light->Parameters.Type, true);
  }
  if (const KCamera* camera = scene.GetSelected<KCamera>()) {
    return Find(CameraPages, camera->Parameters.Type, true);
  }
  return Choice();
}

void KPageSet::SelectionChanged() {
  // A page not built yet has no entry to end.
  for (const auto& object : objects_) {
    if (object) object->SelectionChanged();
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
  const bool several =
      scene->GetSelected<KGeometryGroup>() != nullptr || scene->Selection().HasMulti();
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
  } else if (scene->GetSelected<KGeometryGroup>() != nullptr) {
    host_.UpdateFrameBarKeys();
  }
}
