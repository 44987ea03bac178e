#pragma once

#include <memory>
#include <string>
#include <vector>

class KPage;
class KPageContainer;
class KPageHost;
class KPropertyPage;
class KScene;

// The pages of the "Create & modify" page container, made in their order
// (which is also their index in the container), and the rules that choose,
// title, refresh and show the page of the selection.
//
// The first six pages always show their header button; the others are the
// temporary pages of the kinds of objects (KCreationKinds, in its order),
// whose button shows only while they are the page of the selection. Index 0
// is the page shown when the temporary pages are hidden.
class KPageSet {
 public:
  // The pages' indices, the temporary ones as KCreationKinds orders them.
  enum Index {
    GeometryButtons = 0,
    Surface = 1,
    CameraButtons = 2,
    LightButtons = 3,
    Timeline = 4,
    ScenePage = 5,
    Extrude = 6,
    Torus = 7,
    Cylinder = 8,
    Box = 9,
    Sphere = 10,
    ExtrudedSphere = 11,
    Plane = 12,
    Text = 13,
    Gear = 14,
    Arrow = 15,
    TexturedPlane = 16,
    Light = 17,
    Camera = 18,
    PresentationCamera = 19,
    Geometry = 20,
  };
  // The number of pages.
  static int PageCount();

  explicit KPageSet(KPageHost& host);
  ~KPageSet();
  KPageSet(const KPageSet&) = delete;
  KPageSet& operator=(const KPageSet&) = delete;

  // Makes every page in the container, titled, and builds the permanent
  // ones, each before the next is made. False (logged) as soon as one cannot
  // be built; the later pages are not made. The temporary pages are built
  // when first asked for (PageObject), which the page of a selection always
  // is before it shows: the first window does not wait for pages that only
  // a selection shows.
  bool Build(KPageContainer* container);

  KPage* Page(int index) const;
  // The page's object, built first if it has not been yet (the pages' own
  // layout follows the page's size, so a page built late lies out as one
  // built with the window).
  KPropertyPage* PageObject(int index);
  template <class T>
  T* Get(int index) {
    return dynamic_cast<T*>(PageObject(index));
  }
  // Whether the page's object has been built.
  bool IsBuilt(int index) const;

  // The page that shows the scene's selection and the title it takes then
  // (empty: it keeps its title); -1 for none (nothing, a group, several
  // objects, a kind without a page).
  struct Choice {
    int index = -1;
    std::string title;
    // A light or camera: only the timeline page keeps its place; an
    // instance stays behind the timeline and the surface page alike.
    bool lightOrCamera = false;
  };
  static Choice PageOfSelection(const KScene& scene);

  // After a selection change: every page hears of it, then the page of the
  // selection is titled, refreshed and shown (or only its button, behind
  // the timeline or surface page), or the temporary pages are hidden.
  void SelectionChanged();
  // After a modification: the page of the selection is refreshed, without
  // a change of page or title.
  void RefreshSelectionPage();

 private:
  // Makes and builds the object of the page at index; false when its
  // building failed (logged). A late page (built after the set was made)
  // then hears of the selection.
  bool BuildPage(int index, bool late);

  KPageHost& host_;
  KPageContainer* container_ = nullptr;
  std::vector<KPage*> pages_;
  // Null until the page is built.
  std::vector<std::unique_ptr<KPropertyPage>> objects_;
};
