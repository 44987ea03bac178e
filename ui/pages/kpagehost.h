#pragma once

#include <string>
#include <vector>

#include "ui/pages/kcommand.h"

class KAction;
class KFrameControlBar;
class KFrameModeler;
class KGLViewport;
class KImageList;
class KPage;
class KScene;
class QWidget;

// What the property pages need of the window that holds them (the main
// window's host, KWindowHost, implements it): the current scene, the updating counter that
// silences the pages' handlers, the repaint and the frame bar's key marks,
// the focus bounce that commits a value being typed, the shortcut
// suspension of text entries and the window's commands.
class KPageHost {
 public:
  virtual ~KPageHost() = default;

  // The current scene; null only before the first scene exists.
  virtual KScene* Scene() const = 0;
  // While the counter is above 0 every page handler returns at once.
  // BeginUpdate and EndUpdate nest: only the outermost EndUpdate clears it.
  virtual bool Updating() const = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // Repaints the views at once (the four in four-view mode, else the
  // active one).
  virtual void RedrawViews() = 0;
  // The frame bar's key marks from the scene's current track; the last step
  // of every refresher.
  virtual bool UpdateFrameBarKeys() = 0;
  // Moves the focus to the active view and back, so that the focused page
  // control commits what it holds.
  virtual void BounceFocus() = 0;
  // The commands follow an edit: undo, redo and every other command's
  // enabled rule.
  virtual void UpdateUndoActions() = 0;
  // The window's shortcut suspension (nesting), for text entries that do
  // not suspend by themselves.
  virtual void SuspendShortcuts() = 0;
  virtual void RestoreShortcuts() = 0;
  // The window's command of that name (exact), or null.
  virtual KAction* Action(const std::string& name) const = 0;
  // The window's command of that id, or null before the commands exist.
  virtual KAction* Action(KCommand id) const { return Action(CommandName(id)); }
  // The window the pages' message boxes belong to.
  virtual QWidget* Window() = 0;
  // The page of the index (KPageSet::Index), or null.
  virtual KPage* PageAt(int index) const = 0;

  // What the timeline and scene pages drive beyond themselves: the frame
  // bar under the views, the keyframe timeline on the timeline page (made by
  // the window after the pages), and the four views. Null or empty while
  // they do not exist.
  virtual KFrameControlBar* FrameBar() const { return nullptr; }
  virtual KFrameModeler* Timeline() const { return nullptr; }
  virtual std::vector<KGLViewport*> Views() const { return {}; }
  // The pictures of the extrude page's type list (linear, then radial, each
  // normal and under the mouse), or null.
  virtual const KImageList* ExtrudeTypeImages() const { return nullptr; }
  // Gives the active view the focus (the page container when the views are
  // hidden).
  virtual void FocusActiveView() {}
  // The folder the window's open and save dialogs start in, and its change
  // after a file was chosen.
  virtual std::string OpenSaveFolder() const { return {}; }
  virtual void SetOpenSaveFolder(const std::string& folder) { (void)folder; }
};
