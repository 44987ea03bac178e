#pragma once
// A stand-in for the main window, so that one of the window's parts
// (ui/mainwindow/: the document, object, playback, transform, layout ...
// commands) can be built and tested alone. A whole TfrmOmbrisk3D makes the
// four views with their GL context, every property page, the menus and the
// settings file, and takes a second or more under the sanitizers; a part
// sees the window only through KMainWindowHost, and this fake is that host
// and nothing more.
//
// Real: the scene, over a real undo history (InstallScene empties the
// history before the old scene goes, as the window's does); the window's
// own command list, made as the window makes it
// (TfrmOmbrisk3D::AddDesignedActions), so a part binds and looks up the
// same commands; the working folders; a plain widget as the window the
// part's pop-ups and boxes belong to; the updating counter (nesting).
// Made when a test asks: the window's real page set over this host
// (BuildPages, in a page container of the test's). Handed over by the test
// where a part needs them: the frame bar, the timeline, and the tool state
// ToolDown reads (SetToolDown: a set of commands, or a function such as a
// real KTransformCommands' ToolDown). Everything else is null or empty (no
// views, no active view, no page of the selection), and the window-wide
// refreshes a command ends with are only counted (Calls), for a test to
// see that the command asked for them.

#include <QWidget>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kworkingfolders.h"

class KFrameControlBar;
class KFrameModeler;
class KPageContainer;

class FakeWindowHost : public KMainWindowHost {
 public:
  // What the part asked of the window, counted.
  struct Calls {
    int redraws = 0;
    int frameBarKeys = 0;
    int bounces = 0;
    int undoUpdates = 0;
    int commandStateUpdates = 0;
    int suspends = 0;
    int restores = 0;
    int selectionRefreshes = 0;
    int viewportStores = 0;
    int scenesOpened = 0;
    int scenesSaved = 0;
    int scenesInstalled = 0;
    int holds = 0;
    int releases = 0;
    // The pop-ups ShowCentred was given, in order.
    std::vector<KHintWindow*> centred;
  };

  // An empty scene over the history, and the window's commands.
  FakeWindowHost();
  ~FakeWindowHost() override;
  FakeWindowHost(const FakeWindowHost&) = delete;
  FakeWindowHost& operator=(const FakeWindowHost&) = delete;

  mutable Calls calls;

  // Makes the window's page set in the container and builds it, as the
  // window does; false when a page cannot be built.
  bool BuildPages(KPageContainer* container);
  void SetFrameBar(KFrameControlBar* frameBar) { frameBar_ = frameBar; }
  // The timeline shows the current scene, and each scene installed after.
  void SetTimeline(KFrameModeler* timeline);
  // ToolDown answers true for these commands (none at first) ...
  void SetToolDown(std::set<KCommand> down) { toolsDown_ = std::move(down); }
  // ... or asks this function, when one is given.
  void SetToolDown(std::function<bool(KCommand)> toolDown) { toolDown_ = std::move(toolDown); }
  QWidget& WindowWidget() { return window_; }

  // KPageHost.
  KScene* Scene() const override { return scene_.get(); }
  bool Updating() const override { return updating_ > 0; }
  void BeginUpdate() override { ++updating_; }
  void EndUpdate() override {
    if (updating_ > 0) --updating_;
  }
  void RedrawViews() override { ++calls.redraws; }
  bool UpdateFrameBarKeys() override {
    ++calls.frameBarKeys;
    return true;
  }
  void BounceFocus() override { ++calls.bounces; }
  void UpdateUndoActions() override { ++calls.undoUpdates; }
  void SuspendShortcuts() override { ++calls.suspends; }
  void RestoreShortcuts() override { ++calls.restores; }
  KAction* Action(const std::string& name) const override;
  using KMainWindowHost::Action;
  QWidget* Window() override { return &window_; }
  KPage* PageAt(int index) const override;
  KFrameControlBar* FrameBar() const override { return frameBar_; }
  KFrameModeler* Timeline() const override { return timeline_; }
  std::string OpenSaveFolder() const override { return folders_.openSave; }
  void SetOpenSaveFolder(const std::string& folder) override { folders_.openSave = folder; }

  // KMainWindowHost.
  KHistory* History() const override { return history_.get(); }
  KActionList* Actions() const override { return actions_; }
  KWorkingFolders& Folders() override { return folders_; }
  KPageSet* Pages() const override { return pages_.get(); }
  KPage* SelectedObjectPage() const override { return nullptr; }
  void ShowCentred(KHintWindow* popup) override { calls.centred.push_back(popup); }
  void StyleMenu(QWidget*) override {}
  KGLWindow* ActiveView() const override { return nullptr; }
  bool ToolDown(KCommand id) const override;
  // The commands' rules applied to the scene, the history, the tool state
  // ToolDown reads and the timeline's clipboards, as the window applies them.
  void UpdateCommandStates() override;
  void RefreshSelection() override { ++calls.selectionRefreshes; }
  int DroppedFrames() const override { return 0; }
  std::string RefusalNote() const override { return {}; }
  void HoldSceneRefresh() override { ++calls.holds; }
  void ReleaseSceneRefresh() override { ++calls.releases; }
  void StoreViewports() override { ++calls.viewportStores; }
  // The scene stays as opened, unmodified.
  void SceneOpened() override;
  void SceneSaved() override { ++calls.scenesSaved; }
  void InstallScene(std::unique_ptr<KScene> scene) override;

 private:
  QWidget window_;
  KWorkingFolders folders_;
  std::unique_ptr<KHistory> history_;
  std::unique_ptr<KScene> scene_;
  int updating_ = 0;
  // Owned by the window widget, as the window's list is.
  KActionList* actions_ = nullptr;
  std::unique_ptr<KPageSet> pages_;
  KFrameControlBar* frameBar_ = nullptr;
  KFrameModeler* timeline_ = nullptr;
  std::set<KCommand> toolsDown_;
  std::function<bool(KCommand)> toolDown_;
};
