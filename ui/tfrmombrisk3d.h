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
#include "mesh/kgeometryresourcecreator.h"
#include "objects/keditmode.h"
#include "platform/ksettingsstore.h"
#include "platform/kshortcutsuspension.h"
#include "publish/kas3identifiers.h"
#include "scene/ksceneobserver.h"
#include "ui/kmovieplayer.h"
#include "ui/kplaybackclock.h"
#include "ui/pages/kpagehost.h"

class KAction;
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
class TfrmOmbrisk3D : public QMainWindow, public KSceneObserver, public KPageHost {
 public:
  // The caption's program title.
  static constexpr const char* ProgramTitle = "Ombrisk3D by Quarnell";
  static constexpr std::uint32_t FormColor = 0x5D6363;

  // The working folders, each ending with '/'.
  struct Folders {
    std::string documents;
    std::string openSave;
    std::string publish;
    std::string temp;
  };
  // The per-user folders under the documents folder ("Quarnell/Ombrisk/"
  // and its "Temp/"), created with their parents. Without a documents
  // folder every folder is the fallback (the program's data folder, also
  // created, since the program's own folder cannot be written).
  static Folders ResolveWorkingFolders(const std::string& documentsFolder,
                                       const std::string& fallbackFolder);
  // The user's documents folder (XDG), empty when there is none; and the
  // fallback, the program's writable data folder.
  static std::string UserDocumentsFolder();
  static std::string ProgramDataFolder();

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
  void UpdateToolActions();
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
  std::string OpenSaveFolder() const override { return openSaveFolder; }
  void SetOpenSaveFolder(const std::string& folder) override { openSaveFolder = folder; }
  void ResetViews();
  // The normal layout back unless the views, the object list and the page
  // panel all show (New, Open).
  void RestoreLayout();
  void RefreshTimelineRange();
  // Delete, Clone, Group, Ungroup and Modify group from the selection.
  void UpdateObjectActions();
  void UpdateCameraViewAction();

  // The text of the active view's title bar.
  static std::string FormatStatusLine(int visibleFaces, int faces, int visibleVertices,
                                      int vertices, int frame, int totalFrames,
                                      const std::string& text);

  // The object list: rebuilt whole from the scene, keeping which groups
  // were expanded.
  void RebuildObjectList();
  // The object list's handlers.
  void ObjectListSelectionChange(unsigned id);
  void ObjectListAddMultiSelect(unsigned id);
  void ObjectListRemoveMultiSelect(unsigned id);
  void ObjectListImageClick(unsigned id);
  void ShowRenamePopup();
  void CommitRename();
  bool RenameShortcutsSuspended() const { return renameSuspension_.has_value(); }

  // Creating, deleting, cloning and grouping (tfrmombrisk3dgeometry.cpp).
  void BindGeometryCommands();
  void CreateLightOrCamera(bool camera, int kind, const char* name);
  void DeleteObjectExecute();
  void CloneObjectExecute();
  void CloneOptionsChanged();
  void CloneOptionsApply();
  // The clone pop-up's choices as the scene's clone flags.
  int CloneFlags() const;
  void GroupGeometryExecute();
  void UngroupGeometryExecute();
  void ModifyGeometryGroupExecute();
  void UpdateGroupMemberButtons();
  void RemoveGroupMember();
  void AddGroupMemberObject();
  void AddGroupMemberGroup();
  void ApplyGroupMembers();
  void SelectFirstGroupEntries();
  void MoveGroupEntry(KImageListBox* from, KImageListBox* to);
  // The import command: file, options, then the scene's import as one step.
  void ImportGeometryExecute();
  class TfrmImportGeometry* frmImportGeometry = nullptr;
  // The surface commands and the renaming of the current surface.
  void CreateSurfaceExecute();
  void CopySurfaceExecute();
  void DeleteSurfaceExecute();
  void UpdateSurfaceActions();
  void SurfaceListDblClick();
  // The surface page: shown, and switched with the page of the selection.
  void SwitchMaterialAndGeometryExecute();
  class TfrmMaterialName* frmMaterialName = nullptr;
  KButton* btnCloneApply = nullptr;
  KButton* btnGroupApply = nullptr;
  // The clone and group pop-ups' suspensions of the action shortcuts,
  // given back once on whichever way the pop-up closes.
  std::optional<KSuspendedShortcuts> cloneSuspension;
  std::optional<KSuspendedShortcuts> groupSuspension;

  // The view commands (tfrmombrisk3dviewcommands.cpp).
  void BindViewCommands();
  void SnapExecute();
  void ExpertModeExecute();
  void TimelineModeExecute();
  void ShowObjectListExecute();
  void SetFocusToViewExecute();
  void ExpandAllTabsExecute();
  void ShowSelectedObjectExecute();
  // The page of the selected object; null for a group, several objects or
  // nothing.
  KPage* SelectedObjectPage() const;
  // Fills pmCameras with the scene's cameras, the active one checked; each
  // item carries its camera's id.
  void CamerasPopup();
  // Makes the item's camera the active one (an undo step).
  void CameraMenuItemClick(QObject* sender);
  // Playback and the keyframe commands (tfrmombrisk3dtimeline.cpp).
  void BindTimelineCommands();
  // Starts (or changes) the playback's direction and speed.
  void StartPlayback(bool forward, bool slow);
  // The timer off and the playback buttons up.
  void StopPlayback();
  void ReleasePlaybackButtons();
  bool Playing() const;
  // One tick of the playback timer.
  void timerTimelineTimer();
  // Makes the frame current in the bar, the timeline and the scene (the bar's
  // clamped frame when barFrame), then redraws when asked.
  void GoToFrame(int frame, bool barFrame, bool redraw = true);
  void GoToFirstFrameExecute();
  void GoToLastFrameExecute();
  void StepFrameExecute(int delta);
  void StepKeyframeExecute(bool next);
  void GoToFrameExecute();
  void SetKeyExecute(bool allTracks);
  void KeyClipboardExecute(bool allKeys, bool paste);
  void pmTimelinePopup();
  void pmTimelineAllKeyframesPopup();
  void CenterPivotPointExecute();
  void CenterPivotPointToObjectExecute();
  bool playForward = true;
  bool playSlow = false;
  // The playback's time base and the monotonic clock it reads (milliseconds;
  // steady_clock unless a test puts its own in).
  KPlaybackClock playbackClock;
  std::function<std::int64_t()> playbackNow;
  // Frames passed over by the running (or last) playback; the active view's
  // status line tells while there are any.
  int playbackDropped = 0;
  // The Timeline page's playback controls, read at every tick; null until
  // the page makes them (then: no loop, slow-motion factor 3).
  KCheckBox* cbLoop = nullptr;
  KSpinEdit* edtStartFrame = nullptr;
  KSpinEdit* edtEndFrame = nullptr;
  KSpinEdit* edtSlowMotion = nullptr;
  // Slow backward, Backward, Forward, Slow forward; null until made.
  std::array<KImageButton*, 4> playbackButtons{};
  // The timeline pop-ups' copy and paste items.
  QAction* miCopyKeyframeValues = nullptr;
  QAction* miPasteKeyframeValues = nullptr;
  QAction* miCopyCurrentAllKeyframes = nullptr;
  QAction* miPasteCurrentAllKeyframes = nullptr;
  // The Go to frame pop-up, the timeline page's.
  KHintWindow* hwGoToFrame = nullptr;
  KSpinEdit* edtFrame = nullptr;

  // The numerical transform pop-up (tfrmombrisk3dtransform.cpp): typed
  // values applied live to the selection, committed as one undo step (or
  // as keys in auto-key mode) when the focus leaves the pop-up.
  void CreateTransformPopup();
  void ManualObjectTransformExecute();
  void FillTransformPopup();
  // Applies the edits; closing when the pop-up's exit calls it.
  void ApplyTransformPopup(bool closing);
  void OffsetValuesClick();
  KHintWindow* hwTransform = nullptr;
  KGroupBox* gbTransform = nullptr;
  KCheckBox* cbOffsetValues = nullptr;
  KFloatSpinEdit* edtTransformX = nullptr;
  KFloatSpinEdit* edtTransformY = nullptr;
  KFloatSpinEdit* edtTransformZ = nullptr;
  KFloatSpinEdit* edtTargetX = nullptr;
  KFloatSpinEdit* edtTargetY = nullptr;
  KFloatSpinEdit* edtTargetZ = nullptr;
  // Applications since the pop-up opened.
  int applyCount = 0;
  // Shown and not committed yet.
  bool transformOpen = false;

  // The texture manager, made once with the window's other dialogs.
  void TextureManagerExecute();
  TfrmTextureManager* frmTextureManager = nullptr;

  // The action of the name (exact), or null.
  KAction* Action(const std::string& name) const override;
  KActionList* Actions() const { return alMain; }
  KScene* Scene() const override { return scene.get(); }
  KHistory* History() const { return history.get(); }

  // The run-time state (read and written by the window's parts).
  std::string captionText;
  std::vector<std::unique_ptr<KMenuStyler>> menuStylers;
  KPanel* pnlBottom = nullptr;
  KPanel* pnlViews = nullptr;
  KPanel* pnlObjectList = nullptr;
  KControlsContainer* toolStrip = nullptr;
  KObjectList* objectList = nullptr;
  KRoundPageContainer* roundPages = nullptr;
  KPage* pageScene = nullptr;
  KFrameControlBar* frameBar = nullptr;
  std::array<KGLWindow*, 4> views{};
  KGLWindow* activeView = nullptr;
  KPanel* pnlViewArea = nullptr;
  KPanel* pnlKeyStrip = nullptr;
  KDownImageButton* btnSnap = nullptr;
  KDownImageButton* btnMovePivot = nullptr;
  KDownImageButton* btnSelect = nullptr;
  KDownImageButton* btnMove = nullptr;
  KDownImageButton* btnRotate = nullptr;
  KDownImageButton* btnScale = nullptr;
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
  KDownImageButton* btnAutoKey = nullptr;
  KImageButton* btnSetKey = nullptr;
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
  // The object list's pictures: the eye, dim (hidden) or bright, on a group
  // row (0, 1), a row inside a group (2, 3) and any other row (4, 5).
  std::unique_ptr<KImageList> ilObjectVisibility;
  // The extrude page's type pictures and the timeline's object kinds.
  std::unique_ptr<KImageList> ilExtrudeType;
  std::unique_ptr<KImageList> ilTimeline;
  KHintWindow* wndClone = nullptr;
  KHintWindow* wndRename = nullptr;
  KHintWindow* wndGroup = nullptr;
  KInnerEdit* edtCloneName = nullptr;
  KInnerEdit* edtRenameName = nullptr;
  KButton* btnRenameChange = nullptr;
  KRadioButton* rbDuplicateClone = nullptr;
  KRadioButton* rbDuplicateCopy = nullptr;
  KRadioButton* rbSurfaceClone = nullptr;
  KRadioButton* rbSurfaceCopy = nullptr;
  KRadioButton* rbSplinesDuplicate = nullptr;
  KRadioButton* rbSplinesCurrentOnly = nullptr;
  KRadioButton* rbSplinesNone = nullptr;
  KImageListBox* lbGroupMembers = nullptr;
  KImageListBox* lbSceneObjects = nullptr;
  KImageListBox* lbSceneGroups = nullptr;
  KButton* btnAddObjectToGroup = nullptr;
  KButton* btnRemoveFromGroup = nullptr;
  KButton* btnAddGroupToGroup = nullptr;
  KSplitter* splBottom = nullptr;
  KSplitter* splObjectList = nullptr;
  QMenu* pmTimeline = nullptr;
  QMenu* pmTimelineAllKeyframes = nullptr;
  QMenu* pmPivotPoint = nullptr;
  QMenu* pmCameras = nullptr;
  QTimer* timerTimeline = nullptr;
  KActionList* alMain = nullptr;
  // The menu items whose own shortcut is not their action's.
  KActionList* alMenuItems = nullptr;
  KShortcutDispatcher* dispatcher = nullptr;

  // The object list's buttons: delete, clone, modify group, ungroup and
  // group, from the right; each enabled while its action is.
  std::array<KImageButton*, 5> objectButtons{};
  std::vector<std::unique_ptr<KActionEnabledLink>> objectButtonLinks;

  std::unique_ptr<KHistory> history;
  std::unique_ptr<KScene> scene;
  bool mouseDownInView = false;
  bool showGrid = true;
  int updating = 0;
  bool fourViews = false;
  std::string publishFolder;
  std::string documentsFolder;
  std::string openSaveFolder;
  std::string tempFolder;

  // Publishing (tfrmombrisk3dpublish.cpp): Publish, Test movie and the
  // ActionScript export, and the preview dialog, made at the first Test
  // movie with players from previewPlayers (the real one when empty).
  void actionPublishExecute();
  void actionTestMovieExecute();
  void actionPublishScriptExecute();
  TfrmPreview* Preview();
  KMoviePlayerFactory previewPlayers;
  KAS3Identifiers as3Identifiers;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool CreateUserInterface();
  bool CreateActions();
  bool CreateMenus();
  bool CreatePageContainer(KPanel* panel);
  bool CreateObjectListPanel(KPanel* panel);
  bool CreateViews(KPanel* panel);
  bool CreatePopups();
  void BindActions();
  void BindPublishActions();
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
  // Makes the scene current: the old one is deleted after the history was
  // emptied, since the history's items refer to its objects.
  void InstallScene(std::unique_ptr<KScene> newScene);
  // Takes every view's callbacks away (shutdown).
  void DetachViews();
  // The window layouts' steps.
  void HideLayoutPanels();
  void ShowNormalLayout();

  // Commands.
  void CreatePrimitive(KGeometryResourceCreatorType creatorType, const char* name);
  void NewExecute();
  void AboutExecute();
  void ToolExecute(KDownImageButton* button, KEditMode editMode);
  void NavigationExecute(KDownImageButton* button, int mode);
  void ViewModeExecute(int mode);
  void FourViewsExecute();
  void AutoKeyExecute();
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
  void AddObjectListChildren(KImageTreeViewItem* parent, const std::vector<std::uint32_t>& ids,
                             const std::vector<int>& expanded, const std::vector<int>& selected,
                             std::vector<unsigned>& path);

  // The rename pop-up's suspension of the action shortcuts: taken when it
  // opens, given back once on whichever way it closes.
  std::optional<KSuspendedShortcuts> renameSuspension_;
  TfrmPreview* preview_ = nullptr;
};
