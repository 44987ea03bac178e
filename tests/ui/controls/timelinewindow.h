#pragma once

// A timeline in a shown window over a TimelineScene, refreshed by the
// scene's notifications the way the main window's observer does it, with
// the mouse driven through the window.
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <memory>

#include "scene/ksceneobserver.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kframemodeler.h"
#include "ui/controls/kimagelist.h"
#include "ui/controls/kimagetreeview.h"
#include "ui/controls/ktimelinerows.h"
#include "ui/controls/timelinescene.h"

// Where the frame columns begin: the width of the object tree at their left.
constexpr int W = KFrameModeler::TreeWidth;

struct TimelineWindow : TimelineScene, KSceneObserver {
  static constexpr int Columns = 50;
  static constexpr int Rows = 16;

  std::unique_ptr<QWidget> window = ShowControlWindow(900, 420);
  KImageList images{26, 23};
  KFrameModeler* timeline = nullptr;
  int changes = 0;
  int refreshes = 0;

  TimelineWindow() {
    // The program's own pictures of the object kinds, as the main window
    // gives them.
    images.AddPictures(KTimelineRows::ImagePictures, KTimelineRows::ImageCount);
    timeline = new KFrameModeler(window.get());
    timeline->SetBounds(0, 0, KFrameModeler::TreeWidth + KFrameModeler::ColumnWidth * Columns,
                        KFrameModeler::RowHeight * Rows);
    timeline->SetObjectTypeImages(&images);
    timeline->OnChange = [this](KControl*) { ++changes; };
    timeline->show();
    scene->AddObserver(this);
    timeline->SetScene(scene.get());
    QApplication::processEvents();
  }
  ~TimelineWindow() override {
    window.reset();
    timeline = nullptr;
    scene.reset();
  }

  void OnSceneRedraw(KScene*) override {
    if (timeline != nullptr) timeline->Refresh(NotifyRedraw);
  }
  void OnSceneModified(KScene*) override {
    ++refreshes;
    if (timeline != nullptr) timeline->Refresh(NotifyRedraw | NotifyModified);
  }
  void OnSelectionChanged(KScene*) override {
    if (timeline != nullptr) timeline->SyncSelection();
  }
  void OnAnimationChanged(KScene*) override {
    if (timeline != nullptr) timeline->Refresh(NotifyRedraw | NotifyModified);
  }

  // Rebuilds the tree with every object expanded.
  void ExpandAll() {
    timeline->RebuildTracks();
    KImageTreeView* tree = timeline->Tree();
    for (KImageTreeViewItem* item = tree->FirstRootItem(); item != nullptr;
         item = KImageTreeView::NextItem(item))
      if (item->HasChildren()) item->SetExpanded(true);
    timeline->RebuildTracks();
    QApplication::processEvents();
  }

  // The middle of the cell of a shown row at a frame.
  QPoint Cell(int row, int frame) const {
    return {KFrameModeler::TreeWidth +
                (frame - timeline->GetFirstVisibleFrame()) * KFrameModeler::ColumnWidth + 6,
            row * KFrameModeler::RowHeight + 11};
  }
  QWindow* Handle() const { return window->windowHandle(); }
  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::mousePress(Handle(), button, modifiers, at);
    QApplication::processEvents();
  }
  void Move(QPoint at) const {
    QTest::mouseMove(Handle(), at);
    QApplication::processEvents();
  }
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::mouseRelease(Handle(), button, modifiers, at);
    QApplication::processEvents();
  }
  void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    Press(at, Qt::LeftButton, modifiers);
    Release(at, Qt::LeftButton, modifiers);
  }
  void DoubleClick(QPoint at) const {
    QTest::mouseDClick(Handle(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
  }
};
