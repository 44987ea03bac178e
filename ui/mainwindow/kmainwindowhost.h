#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/pages/kpagehost.h"

class KGLWindow;
class KActionList;
class KHintWindow;
class KHistory;
class KMenuStyler;
class KPageSet;
struct KWorkingFolders;
class QWidget;

// What the main window's parts (ui/mainwindow/) need of the window beyond
// what the pages need: the run's undo history, the pop-ups shown in the
// middle of the window, the state of the tool strip and of the views that
// other parts own, and the few window-wide refreshes a command ends with.
// KWindowHost implements it; each part is given it at construction and
// holds no other reference to the window.
class KMainWindowHost : public KPageHost {
 public:
  // The colour of the window's panels.
  static constexpr std::uint32_t FormColor = 0x5D6363;

  // The run's undo history; every edit a part makes goes through the
  // scene, which records its steps here.
  virtual KHistory* History() const = 0;
  // The window's commands (the list the settings file stores the
  // shortcuts of).
  virtual KActionList* Actions() const = 0;
  // The working folders (documents, open and save, publish, temporary
  // files), which the commands move and the settings file keeps.
  virtual KWorkingFolders& Folders() = 0;
  // The property pages of the bottom panel (made with the window).
  virtual KPageSet* Pages() const = 0;
  // The page of the selected object; null for a group, several objects or
  // nothing.
  virtual KPage* SelectedObjectPage() const = 0;
  // Shows the pop-up in the middle of the window's client area.
  virtual void ShowCentred(KHintWindow* popup) = 0;
  // Styles the pop-up menu (or menu bar) of a part as the window's own.
  virtual void StyleMenu(QWidget* menu) = 0;
  // The view that has the focus (the one shown alone), or null before the
  // views exist.
  virtual KGLWindow* ActiveView() const = 0;
  // True while the tool strip's button of the action is pressed (the edit
  // tools, auto key).
  virtual bool ToolDown(KCommand id) const = 0;
  // Every command's enabled state from its rule in the command table, read
  // off the window's state as it is now (the scene, its selection, the
  // history, the tools, the active view, the timeline's clipboards).
  virtual void UpdateCommandStates() = 0;
  // The refresh after the selection changed (the object list, the pages,
  // the timeline, the actions), as the scene's observer does it.
  virtual void RefreshSelection() = 0;
  // Frames the running playback passed over; 0 while none runs.
  virtual int DroppedFrames() const = 0;
  // Why the transform tool or command last asked for while off did
  // nothing, and what it needs; "" when no such word stands.
  virtual std::string RefusalNote() const = 0;
  // While a hold is on, the window does not follow the scene's
  // notifications (the object list, the pages, the timeline, the views stay
  // as they were); when the last hold ends, it follows once whatever they
  // asked for. A long command that may take its work back (an import the
  // user cancels) holds, so that what it built and took back never shows.
  // The calls nest; a release without a hold does nothing.
  virtual void HoldSceneRefresh() = 0;
  virtual void ReleaseSceneRefresh() = 0;
  // The views' cameras into the scene, before it is saved.
  virtual void StoreViewports() = 0;
  // The window shows the scene just opened: the geometry page, rotation and
  // perspective in the active view, frame 1, the pages, the layout and the
  // views' cameras the document kept, the caption; the scene unmodified
  // and the history empty.
  virtual void SceneOpened() = 0;
  // The window follows the scene just saved under a new name (caption,
  // actions).
  virtual void SceneSaved() = 0;
  // Makes the scene current: the history is emptied before the old scene
  // goes, since its items refer to the old scene's objects.
  virtual void InstallScene(std::unique_ptr<KScene> scene) = 0;
};
