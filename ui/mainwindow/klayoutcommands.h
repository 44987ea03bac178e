#pragma once

#include <functional>

class KControlsContainer;
class KMainWindowHost;
class KPageContainer;
class KPanel;
class KRoundPageContainer;
class KSplitter;

// The main window's layouts and the keyboard focus among its panels: the
// normal layout, expert mode (the views alone), timeline mode (the pages
// alone), the object list shown or hidden, the focus moved to the views
// (or to the pages when the views are hidden), the page shows and the
// collapsing of a page's groups.
//
// A change of the layout never leaves the keyboard in a field it did not
// come from: a control that still shows keeps the focus (a field the user
// is typing in keeps the letters), and otherwise the focus goes to the
// active view, or to the page container while the views are hidden. So the
// key that entered a layout, pressed again, leaves it.
class KLayoutCommands {
 public:
  // The window's panels, made by the window.
  struct Panels {
    KPanel* bottom = nullptr;
    KSplitter* bottomSplitter = nullptr;
    KPanel* objectList = nullptr;
    KSplitter* objectListSplitter = nullptr;
    KPanel* views = nullptr;
    KControlsContainer* toolStrip = nullptr;
    KRoundPageContainer* roundPages = nullptr;
    KPageContainer* pageContainer = nullptr;
  };

  explicit KLayoutCommands(KMainWindowHost& host);

  Panels& Get() { return panels_; }
  const Panels& Get() const { return panels_; }
  // Binds the layout, focus and page show actions.
  void Bind();
  // The normal layout back unless the views, the object list and the page
  // panel all show (New, Open).
  void RestoreLayout();
  // Gives the active view the focus while the views show, else the page
  // container while the pages show; false when neither shows.
  bool FocusViewsOrPages();

  void ExpertModeExecute();
  void TimelineModeExecute();
  void ShowObjectListExecute();
  void ExpandAllTabsExecute();
  void ShowSelectedObjectExecute();

 private:
  void HideLayoutPanels();
  void ShowNormalLayout();
  // Runs the change of the panels with the keyboard kept as above.
  void ChangeLayout(const std::function<void()>& change);

  KMainWindowHost& host_;
  Panels panels_;
};
