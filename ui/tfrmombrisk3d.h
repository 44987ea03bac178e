#pragma once

#include <QMainWindow>
#include <memory>

#include "ui/mainwindow/kwindowhost.h"

class KActionList;
class KDocumentCommands;
class KImageList;
class KLayoutCommands;
class KObjectCommands;
class KObjectListPanel;
class KPanel;
class KPlaybackCommands;
class KPublishingCommands;
class KShortcutDispatcher;
class KSurfaceCommands;
class KTransformCommands;
class KViewsPanel;

// The main window: it builds its panels, actions and menu bar, and runs the
// commands that stay its own (New, About, Exit, Undo, Redo, the extrude
// page's point tools). What the window shares, the scene's observer and
// the parts (ui/mainwindow/), each of which owns the controls and the
// commands of one theme, are its host's (KWindowHost), which the parts and
// the pages see as KMainWindowHost. Its controls are owned by the widget
// tree; the host is its own.
//
// Construction makes the host, with the history and the parts; FormCreate
// builds the rest and installs the first scene. The host goes before the
// widget tree: it takes the views away from the scene, then deletes the
// scene, then the history, whose items refer to the scene's objects.
class TfrmOmbrisk3D : public QMainWindow {
 public:
  // The caption's program title.
  static constexpr const char* ProgramTitle = KWindowHost::ProgramTitle;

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
  // Tells the user, in a warning box, what the start found wrong with the
  // working folders (KWorkingFolders::note): nothing when all is well.
  // The program calls it once the window is up.
  void TellFolderNote();
  // Closes every pop-up owned, directly or through controls, by the object.
  void HideHintWindows(QObject* component);

  // The host its parts and pages see it through: the shared state, the
  // scene's observer, the parts.
  KWindowHost& Host() const { return *host_; }

  // The window's parts.
  KDocumentCommands& Documents() const { return host_->Documents(); }
  KObjectCommands& Objects() const { return host_->Objects(); }
  KSurfaceCommands& Surfaces() const { return host_->Surfaces(); }
  KPlaybackCommands& Playback() const { return host_->Playback(); }
  KTransformCommands& Transform() const { return host_->Transform(); }
  KObjectListPanel& ObjectList() const { return host_->ObjectList(); }
  KViewsPanel& ViewsPanel() const { return host_->ViewsPanel(); }
  KLayoutCommands& Layout() const { return host_->Layout(); }
  KPublishingCommands& Publishing() const { return host_->Publishing(); }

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
  void NewExecute();
  void AboutExecute();

  // The menu items whose own shortcut is not their action's.
  KActionList* alMenuItems_ = nullptr;
  KShortcutDispatcher* dispatcher_ = nullptr;
  // The timeline's object kinds; the list outlives the timeline.
  std::unique_ptr<KImageList> ilTimeline_;
  std::unique_ptr<KWindowHost> host_;
};
