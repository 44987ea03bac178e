#include "ui/tfrmmaterialname.h"

#include <gtest/gtest.h>

#include <QTest>

#include "history/khistory.h"
#include "objects/kmaterial.h"
#include "platform/kshortcutsuspension.h"
#include "scene/kscene.h"
#include "support/glharness.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kinneredit.h"
#include "ui/dialogs/modalrun.h"

namespace {

// Ok renames the current surface in one undo step; Ok with the same name,
// Cancel and the close button change nothing and record nothing. The main
// window's shortcuts are suspended while the dialog is open.
TEST(TfrmMaterialName, OkRenamesAndEveryOtherWayKeepsTheName) {
  OMBRISK_NEED_DISPLAY();
  struct Case {
    const char* name;
    const char* typed;  // null: the name left as shown
    std::function<void(TfrmMaterialName&)> close;
    int result;
    std::string after;
    std::size_t steps;
  };
  const auto ok = [](TfrmMaterialName& f) { Click(f.btnOk); };
  const Case cases[] = {
      {"Ok with a new name", "Chrome", ok, KModalForm::Ok, "Chrome", 1},
      {"Ok with the same name", nullptr, ok, KModalForm::Ok, "Surface 1", 0},
      {"Enter", "Chrome", [](TfrmMaterialName& f) { QTest::keyClick(f.edtName, Qt::Key_Return); },
       KModalForm::Ok, "Chrome", 1},
      {"Cancel", "Chrome", [](TfrmMaterialName& f) { Click(f.btnCancel); }, KModalForm::Cancel,
       "Surface 1", 0},
      {"Esc", "Chrome", [](TfrmMaterialName& f) { QTest::keyClick(f.edtName, Qt::Key_Escape); },
       KModalForm::Cancel, "Surface 1", 0},
      {"the close button", "Chrome", [](TfrmMaterialName& f) { f.close(); }, KModalForm::Cancel,
       "Surface 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KHistory history;
    KScene scene(&history);
    KMaterial* surface = scene.CreateMaterial("Surface 1", nullptr);
    ASSERT_NE(surface, nullptr);
    const std::size_t steps = history.GetUndoCount();
    TfrmMaterialName form;
    const int depth = KShortcutSuspension::Instance().Depth();
    const int result = RunModal(
        form, [&] { return form.Execute(&scene); },
        [&] {
          EXPECT_EQ(form.edtName->text(), "Surface 1");
          // The dialog's own suspension, the edit's focus aside.
          form.edtName->clearFocus();
          EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth + 1);
          if (c.typed != nullptr) {
            form.edtName->setFocus();
            form.edtName->selectAll();
            QTest::keyClicks(form.edtName, c.typed);
          }
          if (c.result == KModalForm::Ok && c.typed != nullptr) {
            Screenshot(form, "ui_dialog_materialname");
          }
          c.close(form);
        });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(surface->Parameters.Name, c.after);
    EXPECT_EQ(history.GetUndoCount(), steps + c.steps);
    EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
    if (c.steps == 1) {
      history.Undo();
      EXPECT_EQ(surface->Parameters.Name, "Surface 1");
    }
  }
}

// Without a scene or a current surface nothing is shown, and the
// suspension is over when the call returns.
TEST(TfrmMaterialName, WithoutACurrentSurfaceNothingIsShown) {
  OMBRISK_NEED_DISPLAY();
  KHistory history;
  KScene scene(&history);
  TfrmMaterialName form;
  const int depth = KShortcutSuspension::Instance().Depth();
  EXPECT_EQ(form.Execute(nullptr), KModalForm::None);
  EXPECT_EQ(form.Execute(&scene), KModalForm::None);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(history.GetUndoCount(), 0u);
  EXPECT_EQ(KShortcutSuspension::Instance().Depth(), depth);
}

// Typing stops at 512 characters, but a longer stored name shows whole;
// names go to and from the Western code page byte for byte.
TEST(TfrmMaterialName, LongNamesAndTheCodePage) {
  OMBRISK_NEED_DISPLAY();
  KHistory history;
  KScene scene(&history);
  const std::string stored(600, 'n');
  scene.CreateMaterial(stored, nullptr);
  TfrmMaterialName form;
  RunModal(
      form, [&] { return form.Execute(&scene); },
      [&] {
        EXPECT_EQ(form.edtName->text().size(), 600);
        form.edtName->setFocus();
        form.edtName->selectAll();
        QTest::keyClicks(form.edtName, QString(520, 'x'));
        EXPECT_EQ(form.edtName->text(), QString(512, 'x'));
        Click(form.btnOk);
      });
  EXPECT_EQ(scene.GetCurrentMaterial()->Parameters.Name, std::string(512, 'x'));

  // A name keeps every character; bytes that are no UTF-8 (a name an
  // importer took from an older file) show as the Western code page's.
  const std::string name = "\xD0\x96 \xF0\x9F\x99\x82 caf\xC3\xA9";
  EXPECT_EQ(TfrmMaterialName::NameToText(name),
            QString::fromUtf8("\xD0\x96 \xF0\x9F\x99\x82 caf\xC3\xA9"));
  EXPECT_EQ(TfrmMaterialName::TextToName(TfrmMaterialName::NameToText(name)), name);
  EXPECT_EQ(TfrmMaterialName::NameToText("caf\xE9 \x80"),
            QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC"));
}

}  // namespace
