#include "ui/controls/kkeyvalueeditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>
#include <vector>

#include "core/keasing.h"
#include "platform/kshortcutsuspension.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/keasingpreview.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/ktimelinerows.h"
#include "ui/controls/timelinescene.h"

namespace {

using Rows = KTimelineRows;

// A shown window holding the editor, and a box with a position key and a
// scale key at frame 10.
struct EditorWindow : TimelineScene {
  std::unique_ptr<QWidget> window = ShowControlWindow(500, 400);
  KKeyValueEditor* editor = new KKeyValueEditor(window.get());
  KGeometryInstance* box = Box("Box");
  int boxId = static_cast<int>(box->Id);
  int changes = 0;

  EditorWindow() {
    Key(box->PositionSpline.get(), 10, KPoint(1, 2, 3));
    Key(box->ScaleSpline.get(), 10, KPoint(1, 1, 1));
    Done();
    editor->OnKeyChange = [this] { ++changes; };
  }
  bool Open(int rowId, int frame = 10) {
    const bool opened = editor->Open(scene.get(), boxId, rowId, frame, 20, 20);
    if (opened) EXPECT_TRUE(QTest::qWaitForWindowExposed(editor, kEventMs));
    QApplication::processEvents();
    return opened;
  }
  // The pop-up takes the keyboard when it opens.
  bool HasKeyboard() const { return HasTheKeyboard(editor); }
  void Type(KFloatSpinEdit* edit, const QString& text) const {
    EXPECT_TRUE(HasKeyboard());
    edit->Edit()->setFocus(Qt::MouseFocusReason);
    edit->Edit()->selectAll();
    QTest::keyClicks(edit->Edit(), text);
  }
  // The focus goes on to the pop-up's next field.
  static void Leave() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
  }
  // Opens the combo box and clicks the item of the id in its list: each
  // click once the window system has said that the window it goes into,
  // the editor and then the list's pop-up, is the active one.
  void Choose(KImageComboBox* combo, int id) const {
    ASSERT_TRUE(HasKeyboard());
    ClickFromTo(combo, QPoint(10, 10), QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->Popup()->isVisible(); }, kEventMs));
    ASSERT_TRUE(HasTheKeyboard(combo->Popup()));
    KImageListBox* list = combo->List();
    for (int i = 0; i < list->GetCount(); ++i) {
      if (list->GetItemID(i) != id) continue;
      const QPoint at(20, i * list->RowHeight() + list->RowHeight() / 2);
      ClickFromTo(list, at, at);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->Popup()->isVisible(); }, kEventMs));
  }
};

TEST(KKeyValueEditor, OpensOnAKeyWithTheRowsRanges) {
  OMBRISK_NEED_DISPLAY();
  EditorWindow w;
  EXPECT_FALSE(w.Open(Rows::TrackRowPosition, 11));  // an empty cell
  EXPECT_FALSE(w.editor->isVisible());
  EXPECT_FALSE(w.editor->HasTarget());
  EXPECT_FALSE(w.Open(Rows::TrackRowTarget));  // an instance has no target track

  ASSERT_TRUE(w.Open(Rows::TrackRowScale));
  EXPECT_TRUE(w.editor->isVisible());
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_FLOAT_EQ(w.editor->ValueEdit(axis)->MinValue(), 0.1f);
    EXPECT_FLOAT_EQ(w.editor->ValueEdit(axis)->MaxValue(), 99999.0f);
  }
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  EXPECT_FLOAT_EQ(w.editor->ValueEdit(0)->MinValue(), -99999.0f);
  EXPECT_FLOAT_EQ(w.editor->ValueEdit(0)->Value(), 1.0f);
  EXPECT_FLOAT_EQ(w.editor->ValueEdit(1)->Value(), 2.0f);
  EXPECT_FLOAT_EQ(w.editor->ValueEdit(2)->Value(), 3.0f);
  EXPECT_EQ(w.editor->Easing()->ItemIndexID(), 0);
  for (int param = 0; param < 3; ++param) EXPECT_FALSE(w.editor->ParamEdit(param)->Enabled());
  w.editor->Close();
  EXPECT_FALSE(w.editor->isVisible());
  EXPECT_FALSE(w.editor->HasTarget());
}

TEST(KKeyValueEditor, TypingAndLeavingIsOneUndoStep) {
  OMBRISK_NEED_DISPLAY();
  EditorWindow w;
  const std::string before = w.Bytes();
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  w.Type(w.editor->ValueEdit(0), "2.5");
  w.Leave();
  const KBezierSpline* track = w.box->PositionSpline.get();
  EXPECT_EQ(track->GetValueAtFrame(10), KPoint(2.5f, 2, 3));
  EXPECT_EQ(w.history->GetUndoCount(), 1u);
  EXPECT_GE(w.changes, 1);
  ASSERT_TRUE(w.history->Undo());
  EXPECT_EQ(w.Bytes(), before);
}

// The keyboard: X has it when the editor opens, with its value selected;
// Enter commits the value typed as one undo step and closes the editor; Esc
// closes it and keeps what was applied before.
TEST(KKeyValueEditor, EnterAppliesAndClosesAndEscCloses) {
  OMBRISK_NEED_DISPLAY();
  EditorWindow w;
  const std::string before = w.Bytes();
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  ASSERT_TRUE(w.HasKeyboard());
  KInnerEdit* x = w.editor->ValueEdit(0)->Edit();
  EXPECT_EQ(QApplication::focusWidget(), x);
  EXPECT_EQ(x->selectedText(), KFloatSpinEdit::Format(1));
  QTest::keyClicks(x, "2.5");
  QTest::keyClick(x, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.editor->isVisible(); }, kEventMs));
  EXPECT_EQ(w.box->PositionSpline->GetValueAtFrame(10), KPoint(2.5f, 2, 3));
  EXPECT_EQ(w.history->GetUndoCount(), 1u);

  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  ASSERT_TRUE(w.HasKeyboard());
  KInnerEdit* y = w.editor->ValueEdit(1)->Edit();
  y->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(y, "7");
  QTest::keyClick(y, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.editor->isVisible(); }, kEventMs));
  EXPECT_EQ(w.box->PositionSpline->GetValueAtFrame(10), KPoint(2.5f, 2, 3));
  EXPECT_EQ(w.history->GetUndoCount(), 1u);
  ASSERT_TRUE(w.history->Undo());
  EXPECT_EQ(w.Bytes(), before);
}

// Every caption of the editor shows whole in the program's font, inside
// its box.
TEST(KKeyValueEditor, TheCaptionsShowWhole) {
  OMBRISK_NEED_DISPLAY();
  EditorWindow w;
  std::vector<KFloatSpinEdit*> edits;
  for (int i = 0; i < 3; ++i) edits.push_back(w.editor->ValueEdit(i));
  for (int i = 0; i < 3; ++i) edits.push_back(w.editor->ParamEdit(i));
  for (KFloatSpinEdit* edit : edits) {
    const KControl::CaptionPlace place = edit->CaptionLayout();
    EXPECT_TRUE(place.room.contains(place.cell)) << edit->Caption().toStdString();
    EXPECT_GE(place.cell.left(), 0) << edit->Caption().toStdString();
    const QWidget* box = edit->parentWidget();
    EXPECT_LE(edit->x() + edit->width(), box->width()) << edit->Caption().toStdString();
    EXPECT_LE(box->x() + box->width(), w.editor->width()) << edit->Caption().toStdString();
  }
  // With the three parameters of a bounce shown, for a person to look at.
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  w.Choose(w.editor->Easing(), 5);  // "Bounce out"
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(w.editor->ParamEdit(i)->isVisible());
  const QString folder = QString(OMBRISK_SOURCE_DIR) + "/build/artifacts";
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(w.editor->grab().toImage().save(folder + "/ui_keyvalueeditor.png", "PNG"));
}

TEST(KKeyValueEditor, EasingChoiceSetsDefaultsRangesAndCurve) {
  OMBRISK_NEED_DISPLAY();
  EditorWindow w;
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  const KBezierSpline* track = w.box->PositionSpline.get();

  w.Choose(w.editor->Easing(), 5);  // "Bounce out"
  EXPECT_EQ(track->GetKeyEasing(0), 5);
  EXPECT_FLOAT_EQ(track->GetKeyEasingParam1(0), 5.0f);
  EXPECT_FLOAT_EQ(track->GetKeyEasingParam2(0), -1.0f);
  EXPECT_FLOAT_EQ(track->GetKeyEasingParam3(0), -1.0f);
  EXPECT_EQ(w.history->GetUndoCount(), 1u);
  struct Range {
    float min, max, value;
  };
  const Range ranges[] = {{0, 20, 5}, {-1, 1, -1}, {-1, 1, -1}};
  for (int param = 0; param < 3; ++param) {
    KFloatSpinEdit* edit = w.editor->ParamEdit(param);
    EXPECT_TRUE(edit->Enabled()) << param;
    EXPECT_FLOAT_EQ(edit->MinValue(), ranges[param].min) << param;
    EXPECT_FLOAT_EQ(edit->MaxValue(), ranges[param].max) << param;
    EXPECT_FLOAT_EQ(edit->Value(), ranges[param].value) << param;
  }
  EXPECT_EQ(w.editor->Preview()->Type(), 5);

  // "Add. param. 2" is the key's third parameter, "Add. param. 1" its second.
  w.Type(w.editor->ParamEdit(2), "0.5");
  w.Leave();
  w.Type(w.editor->ParamEdit(1), "0.25");
  w.Leave();
  EXPECT_FLOAT_EQ(track->GetKeyEasingParam3(0), 0.5f);
  EXPECT_FLOAT_EQ(track->GetKeyEasingParam2(0), 0.25f);
  EXPECT_EQ(w.history->GetUndoCount(), 3u);

  // "None": the fields go off and the curve is the diagonal.
  w.Choose(w.editor->Easing(), 0);
  for (int param = 0; param < 3; ++param) EXPECT_FALSE(w.editor->ParamEdit(param)->Enabled());
  const QImage curve = w.editor->Preview()->PaintPicture(1);
  const int h = curve.height();
  EXPECT_EQ(PixelAt(curve, 0, 0), 0x2D2D2Du);  // the frame
  EXPECT_EQ(PixelAt(curve, 10, h - 2), 0x000000u);
  for (int x : {5, 40, 75, 110, 140}) {
    const int y = static_cast<int>((1.0 - (2.0 * x) / (2.0 * curve.width())) * (h - 2)) + 1;
    EXPECT_EQ(PixelAt(curve, x, y), 0x0000FFu) << x;
  }

  w.Choose(w.editor->SplineType(), 1);
  EXPECT_EQ(track->GetKeyInterpolation(0), 1);
}

TEST(KKeyValueEditor, AKeyThatIsGoneIsNoLongerEdited) {
  OMBRISK_NEED_DISPLAY();
  // The key's object deleted, or the key undone away: typing afterwards
  // changes nothing and reads no freed memory.
  for (int how = 0; how < 2; ++how) {
    EditorWindow w;
    if (how == 1) {
      w.box->PositionSpline->SetKey(20, KPoint(5, 5, 5), nullptr);  // one undo step
    }
    ASSERT_TRUE(w.Open(Rows::TrackRowPosition, how == 1 ? 20 : 10));
    if (how == 0) {
      ASSERT_TRUE(w.scene->DeleteSelection());
    } else {
      ASSERT_TRUE(w.history->Undo());
    }
    w.Type(w.editor->ValueEdit(0), "7");
    w.Leave();
    w.Choose(w.editor->Easing(), 4);
    int index = 0;
    EXPECT_EQ(w.editor->Target(&index), nullptr) << how;
    if (how == 1) EXPECT_FALSE(w.box->PositionSpline->HasKeyAtFrame(20));
  }
}

TEST(KKeyValueEditor, ShortcutsComeBackAfterOpeningTwice) {
  OMBRISK_NEED_DISPLAY();
  EditorWindow w;
  KShortcutSuspension& suspension = KShortcutSuspension::Instance();
  const int base = suspension.Depth();
  // Once an opening, besides the field that has the focus.
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  const int open = suspension.Depth();
  EXPECT_GT(open, base);
  ASSERT_TRUE(w.Open(Rows::TrackRowScale));
  EXPECT_EQ(suspension.Depth(), open);
  w.editor->HideWindow();
  EXPECT_EQ(suspension.Depth(), base);
  // Hidden any other way, or freed while open, it gives them back too.
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  w.editor->hide();
  EXPECT_EQ(suspension.Depth(), base);
  ASSERT_TRUE(w.Open(Rows::TrackRowPosition));
  delete w.editor;
  EXPECT_EQ(suspension.Depth(), base);
}

}  // namespace
