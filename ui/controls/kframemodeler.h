#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

#include "core/kpoint2.h"
#include "platform/kcontrol.h"
#include "ui/controls/kkeyclipboard.h"

class KBezierSpline;
class KImageList;
class KImageTreeView;
class KImageTreeViewItem;
class KKeyValueEditor;
class KPictureSet;
class KScene;

// The keyframe timeline: at the left a tree with a row per animatable
// object of the scene and under it a row per track, at the right a grid of
// frames, one 13-pixel column a frame, in which every key of a shown track
// is a mark and every object row shows the keys of all its tracks. Above
// the grid the frame ruler; row 0 is the ruler, row 1 the tree's top row.
//
// The control owns no scene data: it finds objects by id and tracks through
// their objects on every use. Every edit of keys (selecting, dragging,
// deleting, pasting, the value editor) goes through the tracks' own undo
// recording, one step per finished gesture, and then tells the scene (1|2;
// 2 after copies and pastes), whose observer refreshes the timeline.
//
// Mouse: a left press moves the current frame (OnChange) and drags the
// grid or, on a selected key, the selected keys (the view scrolling at the
// edges); a click selects a key (Shift adds, Alt removes); the right button
// draws a rubber band or opens the key pop-ups; a double click opens the
// key value editor; Delete deletes the selected keys.
class KFrameModeler : public KControl {
 public:
  static constexpr int TreeWidth = 200;
  static constexpr int ColumnWidth = 13;
  static constexpr int RowHeight = 23;
  static constexpr int HintInterval = 300;

  explicit KFrameModeler(QObject* owner);
  ~KFrameModeler() override;

  // Assigned by the main window; never raised here.
  KNotifyEvent OnSelectionChange;

  QMenu* KeyPopupMenu() const { return keyPopupMenu_; }
  void SetKeyPopupMenu(QMenu* menu) { keyPopupMenu_ = menu; }
  QMenu* AllKeyPopupMenu() const { return allKeyPopupMenu_; }
  void SetAllKeyPopupMenu(QMenu* menu) { allKeyPopupMenu_ = menu; }

  // Stores the scene (null allowed) and refreshes with 1 | 2.
  void SetScene(KScene* scene);
  KScene* Scene() const { return scene_; }
  // Flag 2 rebuilds the tree, flag 1 repaints.
  void Refresh(int flags);
  void RebuildTracks();

  int Max() const { return max_; }
  void SetMax(int max);
  int Pos() const { return pos_; }
  void SetPos(int frame);
  void ScrollToPos(int frame);
  void SetFirstVisibleFrame(int frame);
  int GetFirstVisibleFrame() const { return first_; }
  // Column -1 over the tree; row 0 is the ruler.
  void HitTest(int x, int y, int& column, int& row) const;

  void SetObjectTypeImages(const KImageList* images);
  void SyncSelection();

  // The track of the shown track row of the number (and its row id); null
  // for an object row, a row without a track or a number no row has.
  KBezierSpline* GetTrackAtRow(int row, int* rowId) const;
  // The key frames of all tracks of the shown object row of the number,
  // ascending and each once; empty for a track row or no row.
  void GetObjectKeyFramesAtRow(int row, std::vector<int>& frames) const;
  // The selected keys of all track rows of the tree, collapsed ones too.
  int GetSelectedKeyCount() const;

  // The key clipboards: the commands work on the row and frame a pop-up
  // menu was opened on when its item took that position, else on the
  // selected object at the current frame.
  bool CanPasteKeyValues() const { return keyValues_.CanPaste(); }
  bool CanPasteAllKeys() const { return keyGroup_.CanPaste(); }
  void TakeKeyPopupPosition() { takenKey_ = lastKeyClick_; }
  void TakeAllKeysPopupPosition() { takenGroup_ = lastGroupClick_; }
  void CopyKeyValues();
  void PasteKeyValues();
  void CopyAllKeys();
  void PasteAllKeys();
  const KKeyClipboard& KeyValuesClipboard() const { return keyValues_; }
  const KKeyClipboard& KeyGroupClipboard() const { return keyGroup_; }

  // The click selection: the key at the column of the shown row gets
  // select, every other walked key is deselected unless keepOthers.
  void SelectKeyAt(int row, int column, bool keepOthers, bool select);
  // Moves the selected keys of all tracks (photo-target and presentation
  // cameras' keep theirs); the committing call of a drag records it.
  void MoveSelectedKeys(int offset, bool commit);
  void DeleteSelectedKeys();

  // The value hint: the timer's tick (public for the tests, as the timer's
  // handler), whether it is shown and its text.
  void HintTimerTick();
  bool HintShown() const { return hintShown_; }
  const QString& HintText() const { return hintText_; }
  bool HintTimerActive() const { return hintTimer_.isActive(); }
  bool RubberBandActive() const { return rubberBand_; }

  KImageTreeView* Tree() const { return tree_; }
  KKeyValueEditor* KeyEditor() const { return keyEditor_; }

  // The key marks (unselected, selected) and the key-group mark.
  static KPictureSet& Marks();

 protected:
  void Paint(KCanvas& canvas) override;
  void MouseDown(KMouseButton button, int shift, int x, int y) override;
  void MouseMove(int shift, int x, int y) override;
  void MouseUp(KMouseButton button, int shift, int x, int y) override;
  bool MouseWheel(int delta, int shift, int x, int y) override;
  void KeyDown(int key, int shift) override;
  void MouseEnter() override {}
  void MouseLeave() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Position {
    int row = -1;
    int frame = 0;
  };

  // The shown rows from the tree's top row, numbered from 1; fn returns
  // false to stop.
  void ForShownRows(const std::function<bool(int, const KImageTreeViewItem*)>& fn) const;
  // Every row of the tree in pre-order.
  void ForAllRows(const std::function<void(const KImageTreeViewItem*)>& fn) const;
  const KImageTreeViewItem* ShownRow(int row) const;
  // The track of a track row, null for an object row or a missing track.
  KBezierSpline* TrackOf(const KImageTreeViewItem* item) const;
  int SelectedObjectId() const;
  int VisibleColumns() const { return (width() - TreeWidth) / ColumnWidth; }
  int KeyX(int frame) const { return TreeWidth + (frame - first_) * ColumnWidth + 1; }

  void PaintSelectedObjectRows(KCanvas& canvas);
  void PaintKeys(KCanvas& canvas);
  void PaintRubberBand(KCanvas& canvas);
  void PaintHint(KCanvas& canvas);
  void SelectInRubberBand(int shift);
  void OpenKeyEditor(int x, int y, int column, int row);
  void RestartHint(int x, int y);
  // Tells the scene of a key edit.
  void Changed(int flags);

  void TreeSelectionChange(int id);
  void TreeAddMultiSelect(int id);
  void TreeRemoveMultiSelect(int id);

  QPointer<QMenu> keyPopupMenu_;
  QPointer<QMenu> allKeyPopupMenu_;
  Position takenGroup_;
  Position takenKey_;
  Position lastGroupClick_;
  Position lastKeyClick_;
  KKeyClipboard keyGroup_;
  KKeyClipboard keyValues_;
  int keyRowId_ = 0;

  int max_ = 100;
  int pos_ = 1;
  int first_ = 1;
  int lastMouseX_ = 0;
  int lastMouseY_ = 0;

  KImageTreeView* tree_ = nullptr;
  QTimer hintTimer_;
  KScene* scene_ = nullptr;

  int dragColumn_ = 0;
  bool keyDrag_ = false;
  bool keysMoved_ = false;
  bool rubberBand_ = false;
  bool clickedOnKey_ = false;
  KPoint2 bandStart_;
  KPoint2 bandEnd_;
  bool panning_ = false;
  int panColumn_ = 0;
  bool hintShown_ = false;
  QString hintText_;

  KKeyValueEditor* keyEditor_ = nullptr;
};
