#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kmousebutton.h"
#include "platform/ksettingsstore.h"
#include "platform/kshortcutsuspension.h"
#include "publish/kas3identifiers.h"
#include "scene/ksceneobserver.h"
#include "ui/kmovieplayer.h"
#include "ui/kplaybackclock.h"
#include "ui/mainwindow/kmainwindowhost.h"
#include "ui/mainwindow/kworkingfolders.h"

class KAction;
class KObjectCommands;
class KObjectListPanel;
class KPlaybackCommands;
class KPublishingCommands;
class KSurfaceCommands;
class KTransformCommands;
class KActionEnabledLink;
class KActionList;
class KButton;
class KCheckBox;
class KFloatSpinEdit;
class KSpinEdit;
class TfrmTextureManager;
class KControl;
class KControlsContainer;
class KDownImageButton;
class KFrameControlBar;
class KFrameModeler;
class KGLViewport;
class KGLWindow;
class KGroupBox;
class KHintWindow;
class KHistory;
class KImageButton;
class KImageList;
class KImageListBox;
class KImageTreeViewItem;
class KInnerEdit;
class KMenuStyler;
class KObjectList;
class KPage;
class KPageContainer;
class KPageSet;
class KPanel;
class KRadioButton;
class KRoundPageContainer;
class KScene;
class KShortcutDispatcher;
class KSplitter;
class QAction;
class QMenu;
class QTimer;
class TfrmPreview;

// The main window: the scene's observer, the owner of the run's undo
// history and of the current scene, and the holder of the state every
// command handler, view callback and page reads. Its controls are owned by
// the widget tree (the fields below only point at them); the scene and the
// history are its own.
//
// Construction makes the history only; FormCreate builds the rest and
// installs the first scene. Shutdown takes the views away from the scene,
// then deletes the scene, then the history, whose items refer to the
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
  // After the window was shown: true when every view got its OpenGL
  // context; false (logged) otherwise.
  bool CheckViews();
  bool UpdateCaption();

  // Opens the document as the current scene; a document that cannot be
  // read is reported ("Error during file load...") and the current scene
  // stays. True when it was opened.
  bool OpenScene(const std::string& path);
  // The document named on the command line, opened without a question.
  void OpenCommandLineFile(const std::string& path);
  // When the scene is modified asks whether to save it; false when the user
  // cancelled or the save failed.
  bool AskSaveChanges();

  // The document commands.
  void OpenExecute();
  void SaveExecute();
  void SaveAsExecute();
  void HelpExecute();
  void ReopenExecute(int index);
  void KeyboardShortcutsExecute();
  void OptionsExecute();
  // Puts the document first in the recent list: the first entry stays, the
  // second swaps with it, the third moves up, anything else pushes the
  // oldest out.
  void AddRecentFile(const std::string& path);
  // The four views' cameras, the active view and the four-view flag into the
  // scene (before a save), and back out of it (after a load).
  void StoreViewports();
  void RestoreViewports();
  // Closes every pop-up owned, directly or through controls, by the object.
  void HideHintWindows(QObject* component);
  // The recent documents, newest first, "" for an empty slot; their items
  // in the "Reopen" menu, each visible when it names a document.
  std::array<std::string, 4> recentFiles;
  std::array<QAction*, 4> miReopen{};
  QMenu* mnuReopen = nullptr;

  // KSceneObserver.
  void OnSceneRedraw(KScene* sender) override;
  void OnSelectionChanged(KScene* sender) override;
  void OnSceneModified(KScene* sender) override;
  void OnAnimationChanged(KScene* sender) override;
  // The GL name picked at the point of the active view; 0 without one.
  unsigned OnPick(bool flag, int x, int y);

  // Layout and refreshers.
  void LayoutViews();
  void RedrawViews() override;
  void UpdateUndoActions() override;
  bool UpdateFrameBarKeys() override;
  void BounceFocus() override;
  // The updating counter: while it is above 0 the pages' handlers do
  // nothing. The calls nest; an EndUpdate without a BeginUpdate does nothing.
  void BeginUpdate() override { ++updating; }
  void EndUpdate() override {
    if (updating > 0) {
      --updating;
    }
  }
  bool Updating() const override { return updating > 0; }
  void SuspendShortcuts() override;
  void RestoreShortcuts() override;
  QWidget* Window() override { return this; }
  KPage* PageAt(int index) const override;
  KFrameControlBar* FrameBar() const override { return frameBar; }
  KFrameModeler* Timeline() const override { return timeline; }
  const KImageList* ExtrudeTypeImages() const override { return ilExtrudeType.get(); }
  std::vector<KGLViewport*> Views() const override;
  void FocusActiveView() override;
  std::string OpenSaveFolder() const override { return folders_.openSave; }
  void SetOpenSaveFolder(const std::string& folder) override { folders_.openSave = folder; }

  // KMainWindowHost.
  KHistory* History() const override { return history.get(); }
  KWorkingFolders& Folders() override { return folders_; }
  KPageSet* Pages() const override { return pageSet.get(); }
  KPage* SelectedObjectPage() const override;
  void ShowCentred(KHintWindow* popup) override;
  void StyleMenu(QWidget* menu) override;
  KGLWindow* ActiveView() const override { return activeView; }
  bool ToolDown(const char* action) const override;
  void RefreshSelection() override;
  void InstallScene(std::unique_ptr<KScene> newScene) override;

  // The window's parts.
  KObjectCommands& Objects() const { return *objects_; }
  KSurfaceCommands& Surfaces() const { return *surfaces_; }
  KPlaybackCommands& Playback() const { return *playback_; }
  KTransformCommands& Transform() const { return *transform_; }
  KObjectListPanel& ObjectList() const { return *objectList_; }
  KPublishingCommands& Publishing() const { return *publishing_; }
  void ResetViews();
  // The normal layout back unless the views, the object list and the page
  // panel all show (New, Open).
  void RestoreLayout();
  void RefreshTimelineRange();
  void UpdateCameraViewAction();

  // The text of the active view's title bar.
  static std::string FormatStatusLine(int visibleFaces, int faces, int visibleVertices,
                                      int vertices, int frame, int totalFrames,
                                      const std::string& text);

  // The view commands (tfrmombrisk3dviewcommands.cpp).
  void BindViewCommands();
  void ExpertModeExecute();
  void TimelineModeExecute();
  void ShowObjectListExecute();
  void SetFocusToViewExecute();
  void ExpandAllTabsExecute();
  void ShowSelectedObjectExecute();
  // Fills pmCameras with the scene's cameras, the active one checked; each
  // item carries its camera's id.
  void CamerasPopup();
  // Makes the item's camera the active one (an undo step).
  void CameraMenuItemClick(QObject* sender);
  // The action of the name (exact), or null.
  KAction* Action(const std::string& name) const override;
  KActionList* Actions() const { return alMain; }
  KScene* Scene() const override { return scene.get(); }

  // The run-time state (read and written by the window's parts).
  std::string captionText;
  std::vector<std::unique_ptr<KMenuStyler>> menuStylers;
  KPanel* pnlBottom = nullptr;
  KPanel* pnlViews = nullptr;
  KPanel* pnlObjectList = nullptr;
  KControlsContainer* toolStrip = nullptr;
  KRoundPageContainer* roundPages = nullptr;
  KPage* pageScene = nullptr;
  KFrameControlBar* frameBar = nullptr;
  std::array<KGLWindow*, 4> views{};
  KGLWindow* activeView = nullptr;
  KPanel* pnlViewArea = nullptr;
  KPanel* pnlKeyStrip = nullptr;
  KDownImageButton* btnFourViews = nullptr;
  KDownImageButton* btnMoveView = nullptr;
  KDownImageButton* btnRotateView = nullptr;
  KDownImageButton* btnScaleView = nullptr;
  KDownImageButton* btnCameraView = nullptr;
  KDownImageButton* btnPerspectiveView = nullptr;
  KDownImageButton* btnFrontView = nullptr;
  KDownImageButton* btnBackView = nullptr;
  KDownImageButton* btnLeftView = nullptr;
  KDownImageButton* btnRightView = nullptr;
  KDownImageButton* btnTopView = nullptr;
  KDownImageButton* btnBottomView = nullptr;
  KPageContainer* pageContainer = nullptr;
  // The property pages of pageContainer: made by CreatePageContainer.
  std::unique_ptr<KPageSet> pageSet;
  KPage* pageCreateModify = nullptr;
  KPage* pageGeometry = nullptr;
  KPage* pageLight = nullptr;
  KPage* pageExtrude = nullptr;
  KPage* pageTorus = nullptr;
  KPage* pageCylinder = nullptr;
  KPage* pageExtrudedSphere = nullptr;
  KPage* pageGear = nullptr;
  KPage* pageArrow = nullptr;
  KPage* pageBox = nullptr;
  KPage* pageText = nullptr;
  KPage* pageSphere = nullptr;
  KPage* pagePlane = nullptr;
  KPage* pageTexturedPlane = nullptr;
  KPage* pageLightObject = nullptr;
  KPage* pageCameraObject = nullptr;
  KPage* pagePresentationCamera = nullptr;
  KPage* pageMesh = nullptr;
  KPage* pageSurface = nullptr;
  KPage* pageTimeline = nullptr;
  KPage* pageCamera = nullptr;
  KFrameModeler* timeline = nullptr;
  // The extrude page's type pictures and the timeline's object kinds.
  std::unique_ptr<KImageList> ilExtrudeType;
  std::unique_ptr<KImageList> ilTimeline;
  KSplitter* splBottom = nullptr;
  KSplitter* splObjectList = nullptr;
  QMenu* pmCameras = nullptr;
  KActionList* alMain = nullptr;
  // The menu items whose own shortcut is not their action's.
  KActionList* alMenuItems = nullptr;
  KShortcutDispatcher* dispatcher = nullptr;

  KWorkingFolders folders_;
  std::unique_ptr<KHistory> history;
  std::unique_ptr<KScene> scene;
  bool mouseDownInView = false;
  bool showGrid = true;
  int updating = 0;
  bool fourViews = false;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool CreateUserInterface();
  bool CreateActions();
  bool CreateMenus();
  bool CreatePageContainer(KPanel* panel);
  bool CreateViews(KPanel* panel);
  bool CreatePopups();
  void BindActions();
  void LoadSettings();
  void SaveSettings();
  std::string SettingsPath() const;
  // The document commands' helpers.
  KSettingsStore::Window SettingsWindow();
  void CreateReopenItems(QMenu* menu);
  void UpdateRecentItems();
  void BindDocumentActions();
  // The open or save dialog from the open/save folder, which follows the
  // chosen file; false when cancelled.
  bool ChooseDocument(bool save, std::string& path);
  // Saves under the name (extension made ".omb"); reported on failure.
  bool SaveSceneAs(const std::string& path);
  // Takes every view's callbacks away (shutdown).
  void DetachViews();
  // The window layouts' steps.
  void HideLayoutPanels();
  void ShowNormalLayout();

  // Commands.
  void NewExecute();
  void AboutExecute();
  void NavigationExecute(KDownImageButton* button, int mode);
  void ViewModeExecute(int mode);
  void FourViewsExecute();
  void UndoExecute();
  void RedoExecute();

  // The page of the selection refreshed (a modification).
  void RefreshSelectionPage();

  // The views' callbacks.
  KGLWindow* ViewOf(KGLViewport* sender) const;
  void ViewEnter(KGLViewport* sender);
  void ViewBeforeRender(KGLViewport* sender);
  void ViewRender(KGLViewport* sender);
  void ViewMouseAction(KGLViewport* sender, KMouseButton button, unsigned shift, int x, int y,
                       bool& handled);
  void ViewMouseMove(KGLViewport* sender, unsigned shift, int x, int y);
  void ViewMouseUp(KGLViewport* sender, KMouseButton button, unsigned shift, int x, int y);
  void ViewKeyDown(KGLViewport* sender, int& key, unsigned shift);
  void ViewDblClick(KGLViewport* sender);
  void ViewUpdateComponents(KGLViewport* sender);
  void FrameBarChange();
  void TimelineChange();

  std::unique_ptr<KObjectCommands> objects_;
  std::unique_ptr<KSurfaceCommands> surfaces_;
  std::unique_ptr<KPlaybackCommands> playback_;
  std::unique_ptr<KTransformCommands> transform_;
  std::unique_ptr<KObjectListPanel> objectList_;
  std::unique_ptr<KPublishingCommands> publishing_;
};
