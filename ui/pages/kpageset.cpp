#include "ui/pages/kpageset.h"

#include <iterator>
#include <vector>

#include "core/klog.h"
#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "scene/kscene.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainer.h"
#include "ui/pages/kcreationbuttonspage.h"
#include "ui/pages/kcreationkinds.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kscenepage.h"
#include "ui/pages/ksurfacepage.h"
#include "ui/pages/ktimelinepage.h"

namespace {

using Factory = KCreationKinds::PageFactory;
using Family = KCreationKinds::Family;

template <class T>
std::unique_ptr<KPropertyPage> Make(KPageHost& host, KPage* page) {
  return std::make_unique<T>(host, page);
}

struct PageEntry {
  const char* title;
  bool permanent;
  Factory make;
};

// The permanent pages in their order: the title they are made with and the
// class that builds and refreshes them.
const PageEntry Permanent[] = {
    {"Geometry", true, &Make<KCreationButtonsPageOf<Family::Geometry>>},
    {"Surface", true, &Make<KSurfacePage>},
    {"Camera", true, &Make<KCreationButtonsPageOf<Family::Camera>>},
    {"Light", true, &Make<KCreationButtonsPageOf<Family::Light>>},
    {"Timeline", true, &Make<KTimelinePage>},
    {"Scene", true, &Make<KScenePage>},
};

// The pages in their order: the permanent ones, then the temporary page of
// each kind of object, once for kinds that share it.
const std::vector<PageEntry>& Pages() {
  static const std::vector<PageEntry> pages = [] {
    std::vector<PageEntry> all(std::begin(Permanent), std::end(Permanent));
    Factory last = nullptr;
    for (const KCreationKinds::Kind& kind : KCreationKinds::All()) {
      if (kind.makePage != last) all.push_back({kind.pageTitle, false, kind.makePage});
      last = kind.makePage;
    }
    return all;
  }();
  return pages;
}

// The index of the page of a kind.
int PageIndexOf(const KCreationKinds::Kind& of) {
  int index = static_cast<int>(std::size(Permanent)) - 1;
  Factory last = nullptr;
  for (const KCreationKinds::Kind& kind : KCreationKinds::All()) {
    if (kind.makePage != last) ++index;
    last = kind.makePage;
    if (&kind == &of) return index;
  }
  return -1;
}

KPageSet::Choice Find(Family family, int type) {
  KPageSet::Choice choice;
  if (const KCreationKinds::Kind* kind = KCreationKinds::Find(family, type)) {
    choice.index = PageIndexOf(*kind);
    choice.title = kind->selectedTitle != nullptr ? kind->selectedTitle : "";
    choice.lightOrCamera = family != Family::Geometry;
  }
  return choice;
}

}  // namespace

KPageSet::KPageSet(KPageHost& host) : host_(host) {}

KPageSet::~KPageSet() = default;

bool KPageSet::Build(KPageContainer* container) {
  container_ = container;
  for (const PageEntry& entry : Pages()) {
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
  const PageEntry& entry = Pages()[static_cast<std::size_t>(index)];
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

int KPageSet::PageCount() { return static_cast<int>(Pages().size()); }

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
    return resource != nullptr ? Find(Family::Geometry, resource->GetCreatorType()) : Choice();
  }
  if (const KLight* light = scene.GetSelected<KLight>()) {
    return Find(Family::Light, light->Parameters.Type);
  }
  if (const KCamera* camera = scene.GetSelected<KCamera>()) {
    return Find(Family::Camera, camera->Parameters.Type);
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
