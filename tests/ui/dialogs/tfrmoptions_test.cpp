#include "ui/tfrmoptions.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>

#include "core/koptions.h"
#include "core/ksettingsfile.h"
#include "platform/kshortcuttext.h"
#include "support/glharness.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/dialogs/modalrun.h"

namespace {

struct OptionsFixture : SettingsFixture {
  TfrmOptions form;
  int redraws = 0;

  int Run(const std::function<void()>& script) {
    return RunModal(
        form, [&] { return form.Execute(path, Window(), [&] { ++redraws; }); }, script);
  }

  KOptions ReadBack() {
    KSettings settings;
    EXPECT_TRUE(KSettingsFile(TextToShortCut, ShortCutToText).Load(path, settings));
    return settings.options;
  }

  // Types a value into a spin edit's field, replacing its text; the value
  // commits when the field is left.
  static void Type(KInnerEdit* edit, const char* text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
  }
};

// Every way out but Apply leaves the options and the file as they were,
// whatever the controls were changed to.
TEST(TfrmOptions, OnlyApplyChangesTheOptionsAndTheFile) {
  OMBRISK_NEED_DISPLAY();
  struct Way {
    const char* name;
    std::function<void(TfrmOptions&)> close;
  };
  const Way ways[] = {
      {"Cancel", [](TfrmOptions& f) { Click(f.btnCancel); }},
      {"Esc in an edit",
       [](TfrmOptions& f) { QTest::keyClick(f.edtMoveSnap->Edit(), Qt::Key_Escape); }},
      {"Esc on a check box",
       [](TfrmOptions& f) {
         f.cbExportHidden->setFocus();
         QTest::keyClick(f.cbExportHidden, Qt::Key_Escape);
       }},
      {"the close button", [](TfrmOptions& f) { f.close(); }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    OptionsFixture f;
    { std::ofstream(f.path, std::ios::binary) << "<Ombrisk3D/>"; }
    f.options.motionLength = 50;
    const KOptions before = f.options;
    const int result = f.Run([&] {
      Click(f.form.cbShowFrameDots);
      Click(f.form.rbCreateKeyGroup);
      OptionsFixture::Type(f.form.edtMotionLength->Edit(), "250");
      OptionsFixture::Type(f.form.edtMoveSnap->Edit(), "2.5");
      way.close(f.form);
    });
    EXPECT_EQ(result, KModalForm::Cancel);
    EXPECT_EQ(f.options.showFrameDots, before.showFrameDots);
    EXPECT_EQ(f.options.createObjectOptions, before.createObjectOptions);
    EXPECT_EQ(f.options.motionLength, 50);
    EXPECT_EQ(f.options.moveSnap, before.moveSnap);
    EXPECT_EQ(ReadFile(f.path), "<Ombrisk3D/>");
    EXPECT_EQ(f.redraws, 0);
  }
}

// Apply takes every control back, writes the whole file and redraws;
// with nothing changed it still writes and redraws.
TEST(TfrmOptions, ApplyCopiesBackWritesTheFileAndRedraws) {
  OMBRISK_NEED_DISPLAY();
  OptionsFixture f;
  f.options.snap = true;  // the run's switch: neither shown nor touched
  const int result = f.Run([&] {
    EXPECT_TRUE(f.form.cbShowFrameDots->Checked());
    EXPECT_TRUE(f.form.rbCreateNoKey->Checked());
    Click(f.form.cbShowFrameDots);
    Click(f.form.cbKeyframeNumbers);
    Click(f.form.cbShowRenderRegion);
    Click(f.form.cbUseSceneBackground);
    Click(f.form.cbExportHidden);
    Click(f.form.rbCreateActiveKey);
    EXPECT_FALSE(f.form.rbCreateNoKey->Checked());
    OptionsFixture::Type(f.form.edtMotionLength->Edit(), "250");
    OptionsFixture::Type(f.form.edtMoveSnap->Edit(), "2.5");
    OptionsFixture::Type(f.form.edtRotateSnap->Edit(), "15");
    OptionsFixture::Type(f.form.edtScaleSnap->Edit(), "0.25");
    f.form.colBackground->Edit()->setFocus();
    f.form.colBackground->Edit()->selectAll();
    QTest::keyClicks(f.form.colBackground->Edit(), "12ab34");
    Screenshot(f.form, "ui_dialog_options");
    Click(f.form.btnApply);  // the click takes the focus: the last field commits
  });
  EXPECT_EQ(result, KModalForm::Ok);
  EXPECT_EQ(f.redraws, 1);
  KOptions expected;
  expected.showFrameDots = false;
  expected.showKeyFrameLabels = false;
  expected.showRenderingRegion = false;
  expected.useBackgroundSceneColor = true;
  expected.exportHiddenObjects = true;
  expected.createObjectOptions = 1;
  expected.motionLength = 250;
  expected.moveSnap = 2.5f;
  expected.rotateSnap = 15;
  expected.scaleSnap = 0.25f;
  expected.defaultSceneBackgroundColor = 0x12AB34;
  for (const KOptions& o : {f.options, f.ReadBack()}) {
    EXPECT_EQ(o.showFrameDots, expected.showFrameDots);
    EXPECT_EQ(o.showKeyFrameLabels, expected.showKeyFrameLabels);
    EXPECT_EQ(o.showRenderingRegion, expected.showRenderingRegion);
    EXPECT_EQ(o.useBackgroundSceneColor, expected.useBackgroundSceneColor);
    EXPECT_EQ(o.exportHiddenObjects, expected.exportHiddenObjects);
    EXPECT_EQ(o.createObjectOptions, expected.createObjectOptions);
    EXPECT_EQ(o.motionLength, expected.motionLength);
    EXPECT_FLOAT_EQ(o.moveSnap, expected.moveSnap);
    EXPECT_FLOAT_EQ(o.rotateSnap, expected.rotateSnap);
    EXPECT_FLOAT_EQ(o.scaleSnap, expected.scaleSnap);
    EXPECT_EQ(o.defaultSceneBackgroundColor, expected.defaultSceneBackgroundColor);
  }
  EXPECT_TRUE(f.options.snap);

  // No change: the file is written anew all the same.
  std::filesystem::remove(f.path);
  EXPECT_EQ(f.Run([&] { Click(f.form.btnApply); }), KModalForm::Ok);
  EXPECT_EQ(f.redraws, 2);
  EXPECT_EQ(f.ReadBack().motionLength, 250);
}

// Values from an edited file outside the dialog's ranges show clamped and
// Apply stores them so; a key option outside 0 to 2 checks no radio button
// and survives Apply, and the file then reads it as the default.
// Enter presses Apply, the dialog's default button: from a field whose
// value was just typed (which it takes), and from a check box.
TEST(TfrmOptions, EnterAppliesWhatWasTyped) {
  OMBRISK_NEED_DISPLAY();
  struct Way {
    const char* name;
    std::function<void(TfrmOptions&)> enter;
  };
  const Way ways[] = {
      {"in the field typed in",
       [](TfrmOptions& f) { QTest::keyClick(f.edtMotionLength->Edit(), Qt::Key_Return); }},
      {"on a check box, by the keypad's Enter",
       [](TfrmOptions& f) {
         f.cbExportHidden->setFocus();
         QTest::keyClick(f.cbExportHidden, Qt::Key_Enter, Qt::KeypadModifier);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    OptionsFixture f;
    f.options.motionLength = 50;
    const int result = f.Run([&] {
      OptionsFixture::Type(f.form.edtMotionLength->Edit(), "250");
      way.enter(f.form);
    });
    EXPECT_EQ(result, KModalForm::Ok);
    EXPECT_EQ(f.options.motionLength, 250);
    EXPECT_EQ(f.ReadBack().motionLength, 250);
    EXPECT_EQ(f.redraws, 1);
  }
}

TEST(TfrmOptions, OutOfRangeValuesShowClampedAndAnUnknownKeyOptionStays) {
  OMBRISK_NEED_DISPLAY();
  OptionsFixture f;
  f.options.moveSnap = 0.0001f;
  f.options.rotateSnap = 5e6f;
  f.options.motionLength = 0;
  f.options.createObjectOptions = 7;
  f.Run([&] {
    EXPECT_EQ(f.form.edtMoveSnap->Edit()->text(), "0.001");
    EXPECT_EQ(f.form.edtRotateSnap->Edit()->text(), "999999.000");
    EXPECT_EQ(f.form.edtMotionLength->Edit()->text(), "1");
    EXPECT_FALSE(f.form.rbCreateNoKey->Checked());
    EXPECT_FALSE(f.form.rbCreateActiveKey->Checked());
    EXPECT_FALSE(f.form.rbCreateKeyGroup->Checked());
    Click(f.form.btnApply);
  });
  EXPECT_FLOAT_EQ(f.options.moveSnap, 0.001f);
  EXPECT_FLOAT_EQ(f.options.rotateSnap, 999999.0f);
  EXPECT_EQ(f.options.motionLength, 1);
  EXPECT_EQ(f.options.createObjectOptions, 7);
  EXPECT_EQ(f.ReadBack().createObjectOptions, 0);
}

// The six groups in two rows of three, at least 200 wide, the two of a
// column one width (as their captions ask), each with its controls stacked
// at the left, and the buttons centred under them.
TEST(TfrmOptions, Layout) {
  OMBRISK_NEED_DISPLAY();
  TfrmOptions form;
  EXPECT_EQ(form.windowTitle(), "Options");
  const KGroupBox* groups[] = {form.grpMotion, form.grpSnap,    form.grpScene,
                               form.grpCreate, form.grpDisplay, form.grpExport};
  int left = 0;
  for (int i = 0; i < 3; ++i) {
    const KGroupBox* upper = groups[i];
    const KGroupBox* lower = groups[i + 3];
    EXPECT_GE(upper->Width(), 200) << i;
    EXPECT_EQ(upper->geometry(), QRect(left, 0, upper->Width(), 100)) << i;
    EXPECT_EQ(lower->geometry(), QRect(left, 100, upper->Width(), 100)) << i;
    EXPECT_FALSE(upper->CanExpand());
    EXPECT_FALSE(lower->CanExpand());
    left += upper->Width();
  }
  const int width = form.width();
  EXPECT_EQ(form.size(), QSize(std::max(604, left + 4), 242));
  EXPECT_EQ(form.cbShowFrameDots->geometry().topLeft(), QPoint(15, 20));
  EXPECT_EQ(form.cbKeyframeNumbers->Top(), form.cbShowFrameDots->Height() + 24);
  EXPECT_EQ(form.edtMotionLength->Top(),
            form.cbShowFrameDots->Height() + form.cbKeyframeNumbers->Height() + 28);
  EXPECT_GE(form.rbCreateNoKey->Width(), 180);
  EXPECT_EQ(form.rbCreateNoKey->Width(), form.rbCreateActiveKey->Width());
  EXPECT_EQ(form.edtScaleSnap->CaptionWith(), 90);
  EXPECT_EQ(form.btnApply->Top() + form.btnApply->Height(), 242 - 5);
  EXPECT_EQ(form.btnCancel->Left() - (form.btnApply->Left() + form.btnApply->Width()), 5);
  EXPECT_LE(
      std::abs(form.btnApply->Left() - (width - form.btnCancel->Left() - form.btnCancel->Width())),
      1);
}

}  // namespace
