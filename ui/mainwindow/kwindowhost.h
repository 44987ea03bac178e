#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/ksceneobserver.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kworkingfolders.h"

struct KCommandState;
class KDocumentCommands;
class KImageList;
class KLayoutCommands;
class KObjectCommands;
class KObjectListPanel;
class KPlaybackCommands;
class KPublishingCommands;
class KSurfaceCommands;
class KTransformCommands;
class KViewsPanel;
class QMainWindow;

// The main window's host of its parts and pages: the state the whole window
// shares (the run's undo history, the current scene, the updating counter,
// the action list, the working folders, the page set, the frame bar and the
// timeline) and the parts themselves, made with it and given it as their
// KMainWindowHost. It is the scene's observer and does the window-wide
// refreshes. The window makes and owns it, builds the controls and hands
// them over (SetActions ... SetTimeline); the widgets stay the window's.
//
// Its destruction takes the views away from the scene, then deletes the
// scene, then the history, whose items refer to the scene's objects.
class KWindowHost : public KSceneObserver, public KMainWindowHost {
 public:
  // The caption's program title.
  static constexpr const char* ProgramTitle = "Ombrisk3D by Quarnell";

  explicit KWindowHost(QMainWindow& window);
  ~KWindowHost() override;
  KWindowHost(const KWindowHost&) = delete;
  KWindowHost& operator=(const KWindowHost&) = delete;

  // The window's parts.
  KDocumentCommands& Documents() const { return *documents_; }
  KObjectCommands& Objects() const { return *objects_; }
  KSurfaceCommands& Surfaces() const { return *surfaces_; }
  KPlaybackCommands& Playback() const { return *playback_; }
  KTransformCommands& Transform() const { return *transform_; }
  KObjectListPanel& ObjectList() const { return *objectList_; }
  KViewsPanel& ViewsPanel() const { return *views_; }
  KLayoutCommands& Layout() const { return *layout_; }
  KPublishingCommands& Publishing() const { return *publishing_; }

  // The controls the window made, handed over as it builds them: the
  // command list, the pages (made over this host), the frame bar and the
  // timeline.
  void SetActions(KActionList* actions) { actions_ = actions; }
  void SetPages(std::unique_ptr<KPageSet> pages);
  void SetFrameBar(KFrameControlBar* frameBar) { frameBar_ = frameBar; }
  void SetTimeline(KFrameModeler* timeline) { timeline_ = timeline; }
  // The window's caption: the program's title and the scene's path.
  void UpdateCaption();

  // KSceneObserver.
  void OnSceneRedraw(KScene* sender) override;
  void OnSelectionChanged(KScene* sender) override;
  void OnSceneModified(KScene* sender) override;
  void OnAnimationChanged(KScene* sender) override;

  // KPageHost.
  KScene* Scene() const override { return scene_.get(); }
  // The updating counter: while it is above 0 the pages' handlers do
  // nothing. The calls nest; an EndUpdate without a BeginUpdate does nothing.
  bool Updating() const override { return updating_ > 0; }
  void BeginUpdate() override { ++updating_; }
  void EndUpdate() override {
    if (updating_ > 0) {
      --updating_;
    }
  }
  void RedrawViews() override;
  bool UpdateFrameBarKeys() override;
  void BounceFocus() override;
  void UpdateUndoActions() override;
  void SuspendShortcuts() override;
  void RestoreShortcuts() override;
  // The action of the name (exact), or null.
  KAction* Action(const std::string& name) const override;
  // The command list holds the commands in the order of their ids.
  KAction* Action(KCommand id) const override;
  QWidget* Window() override;
  KPage* PageAt(int index) const override;
  KFrameControlBar* FrameBar() const override { return frameBar_; }
  KFrameModeler* Timeline() const override { return timeline_; }
  std::vector<KGLViewport*> Views() const override;
  const KImageList* ExtrudeTypeImages() const override { return extrudeTypeImages_.get(); }
  void FocusActiveView() override;
  std::string OpenSaveFolder() const override { return folders_.openSave; }
  void SetOpenSaveFolder(const std::string& folder) override { folders_.openSave = folder; }

  // KMainWindowHost.
  KHistory* History() const override { return history_.get(); }
  KActionList* Actions() const override { return actions_; }
  KWorkingFolders& Folders() override { return folders_; }
  KPageSet* Pages() const override { return pageSet_.get(); }
  KPage* SelectedObjectPage() const override;
  void ShowCentred(KHintWindow* popup) override;
  void StyleMenu(QWidget* menu) override;
  KGLWindow* ActiveView() const override;
  bool ToolDown(KCommand id) const override;
  void RefreshSelection() override;
  void UpdateCommandStates() override;
  int DroppedFrames() const override;
  std::string RefusalNote() const override;
  void HoldSceneRefresh() override { ++refreshHolds_; }
  void ReleaseSceneRefresh() override;
  void StoreViewports() override;
  void SceneOpened() override;
  void SceneSaved() override;
  void InstallScene(std::unique_ptr<KScene> newScene) override;

 private:
  // The scene's notifications that came while held, as bits.
  enum HeldRefresh { HeldRedraw = 1, HeldSelection = 2, HeldModified = 4, HeldAnimation = 8 };
  // True (and the notification kept for the release) while held.
  bool Held(int refresh);
  // What the commands' rules read, as the window is now.
  KCommandState CommandState() const;

  QMainWindow& window_;
  KWorkingFolders folders_;
  std::unique_ptr<KHistory> history_;
  std::unique_ptr<KScene> scene_;
  int updating_ = 0;
  // The holds on the scene's notifications, and the notifications that
  // came while held (HeldRefresh bits).
  int refreshHolds_ = 0;
  int heldRefreshes_ = 0;
  KActionList* actions_ = nullptr;
  std::vector<std::unique_ptr<KMenuStyler>> menuStylers_;
  // The property pages of the bottom panel.
  std::unique_ptr<KPageSet> pageSet_;
  KFrameControlBar* frameBar_ = nullptr;
  KFrameModeler* timeline_ = nullptr;
  // The extrude page's type pictures; the list outlives the page's control.
  std::unique_ptr<KImageList> extrudeTypeImages_;

  std::unique_ptr<KDocumentCommands> documents_;
  std::unique_ptr<KObjectCommands> objects_;
  std::unique_ptr<KSurfaceCommands> surfaces_;
  std::unique_ptr<KPlaybackCommands> playback_;
  std::unique_ptr<KTransformCommands> transform_;
  std::unique_ptr<KObjectListPanel> objectList_;
  std::unique_ptr<KViewsPanel> views_;
  std::unique_ptr<KLayoutCommands> layout_;
  std::unique_ptr<KPublishingCommands> publishing_;
};
