#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "scene/ksceneobserver.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kworkingfolders.h"

class KAction;
class KActionList;
class KDocumentCommands;
class KFrameControlBar;
class KFrameModeler;
class KGLViewport;
class KGLWindow;
class KHistory;
class KImageList;
class KLayoutCommands;
class KMenuStyler;
class KObjectCommands;
class KObjectListPanel;
class KPage;
class KPageSet;
class KPanel;
class KPlaybackCommands;
class KPublishingCommands;
class KScene;
class KShortcutDispatcher;
class KSurfaceCommands;
class KTransformCommands;
class KViewsPanel;

// The main window: the owner of the run's undo history and of the current
// scene, the scene's observer, the holder of the pages and of the frame bar
// and timeline, and the host of its parts (ui/mainwindow/), each of which
// owns the controls and the commands of one theme and sees the window
// through KMainWindowHost. Its controls are owned by the widget tree; the
// scene, the history and the parts are its own.
//
// Construction makes the history and the parts; FormCreate builds the rest
// and installs the first scene. Shutdown takes the views away from the
// scene, then deletes the scene, then the history, whose items refer to the
// scene's objects.
class TfrmOmbrisk3D : public QMainWindow, public KSceneObserver, public KMainWindowHost {
 public:
  // The caption's program title.
  static constexpr const char* ProgramTitle = "Ombrisk3D by Quarnell";

  // Appends the window's commands to the list as designed: name, caption,
  // category, hint, shortcut, tag and enabled state (before the window
  // updates any of them).
  static void AddDesignedActions(KActionList* list);

  explicit TfrmOmbrisk3D(QWidget* parent = nullptr);
  ~TfrmOmbrisk3D() override;

  // Builds the whole window and installs an empty scene. False (logged)
  // when a part of the user interface cannot be made; nothing after the
  // failed step is built and there is no scene.
  bool FormCreate();
  // Closes every pop-up owned, directly or through controls, by the object.
  void HideHintWindows(QObject* component);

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
  QWidget* Window() override { return this; }
  KPage* PageAt(int index) const override;
  KFrameControlBar* FrameBar() const override { return frameBar_; }
  KFrameModeler* Timeline() const override { return timeline_; }
  std::vector<KGLViewport*> Views() const override;
  const KImageList* ExtrudeTypeImages() const override { return ilExtrudeType_.get(); }
  void FocusActiveView() override;
  std::string OpenSaveFolder() const override { return folders_.openSave; }
  void SetOpenSaveFolder(const std::string& folder) override { folders_.openSave = folder; }

  // KMainWindowHost.
  KHistory* History() const override { return history_.get(); }
  KActionList* Actions() const override { return alMain_; }
  KWorkingFolders& Folders() override { return folders_; }
  KPageSet* Pages() const override { return pageSet_.get(); }
  KPage* SelectedObjectPage() const override;
  void ShowCentred(KHintWindow* popup) override;
  void StyleMenu(QWidget* menu) override;
  KGLWindow* ActiveView() const override;
  bool ToolDown(const char* action) const override;
  void RefreshSelection() override;
  int DroppedFrames() const override;
  void StoreViewports() override;
  void SceneOpened() override;
  void SceneSaved() override;
  void InstallScene(std::unique_ptr<KScene> newScene) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool CreateUserInterface();
  bool CreateActions();
  bool CreateMenus();
  bool CreatePageContainer(KPanel* panel);
  void CreateKeyStrip(KPanel* panel);
  void BindActions();
  void UpdateCaption();
  void NewExecute();
  void AboutExecute();

  KWorkingFolders folders_;
  std::unique_ptr<KHistory> history_;
  std::unique_ptr<KScene> scene_;
  int updating_ = 0;
  KActionList* alMain_ = nullptr;
  // The menu items whose own shortcut is not their action's.
  KActionList* alMenuItems_ = nullptr;
  KShortcutDispatcher* dispatcher_ = nullptr;
  std::vector<std::unique_ptr<KMenuStyler>> menuStylers_;
  // The property pages of the bottom panel: made by CreatePageContainer.
  std::unique_ptr<KPageSet> pageSet_;
  KFrameControlBar* frameBar_ = nullptr;
  KFrameModeler* timeline_ = nullptr;
  // The extrude page's type pictures and the timeline's object kinds.
  std::unique_ptr<KImageList> ilExtrudeType_;
  std::unique_ptr<KImageList> ilTimeline_;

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
