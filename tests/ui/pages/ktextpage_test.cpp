#include "ui/pages/ktextpage.h"

#include <gtest/gtest.h>

#include "fonts/kfontdevice.h"
#include "mesh/kgeometryresource.h"
#include "objects/kgeometryinstance.h"
#include "pagefixture.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kscrollbar.h"
#include "ui/pages/kpageobjects.h"

namespace {

// A new text, selected, on its shown page.
class TextPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) {
      return;
    }
    id = Create(KCommand::CreateText);
    ASSERT_NE(Text(), nullptr);
    page = window->Host().Pages()->Get<KTextPage>(KPageSet::Text);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(ShownPage(), Page(KPageSet::Text));
  }

  KGeometryResourceTextCreator* Text() {
    return Scene().GetSelected<KGeometryResourceTextCreator>();
  }
  const KGeometryResourceTextCreatorParameters& P() { return Text()->GetParameters(); }
  KGroupBox* Parameters() { return page->gbTextParameters; }
  // The letter resources the text's mesh is made of.
  std::size_t Resources() { return Scene().Objects().Resources().size(); }

  // Opens the box's list and clicks the item's row, as a user picks it.
  static void Pick(KImageComboBox* combo, int index) {
    QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->Popup()->isVisible(); }, kEventMs));
    ASSERT_TRUE(HasTheKeyboard(combo->Popup()));
    KImageListBox* list = combo->List();
    list->ScrollBar()->SetPos(index);
    list->repaint();
    const int row = index - list->ScrollBar()->Pos();
    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier,
                      QPoint(20, row * list->RowHeight() + list->RowHeight() / 2));
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !combo->Popup()->isVisible(); }, kEventMs));
  }

  unsigned id = 0;
  KTextPage* page = nullptr;
};

// Each key typed into "Text" rebuilds the letters without an undo step;
// leaving the edit records one step for the whole entry, whose undo brings
// back the old text and its letters.
TEST_F(TextPageTest, TypedTextRebuildsTheLettersInOneStep) {
  auto* text = Control<KTextEdit>(Parameters(), "edtText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), "Text");
  const std::size_t before = UndoCount();
  const std::size_t letters = Resources();  // T, e, x, t
  Type(text, "Hi");
  EXPECT_EQ(P().Text, "Hi");
  EXPECT_EQ(Resources(), letters - 2);
  EXPECT_EQ(UndoCount(), before);
  Type(text, "Hiii");  // the whole text again: still no step
  Leave();
  EXPECT_EQ(P().Text, "Hiii");
  EXPECT_EQ(UndoCount(), before + 1);
  Execute(KCommand::Undo);
  EXPECT_EQ(P().Text, "Text");
  EXPECT_EQ(Resources(), letters);
  EXPECT_EQ(text->Text(), "Text");
  // At most 64 characters can be typed.
  Text()->SetText(std::string(63, 'a'), true);
  QApplication::processEvents();
  Focus(text);
  Key(Qt::Key_End);
  QTest::keyClicks(text->Edit(), "bc");
  Leave();
  EXPECT_EQ(P().Text, std::string(63, 'a') + "b");
}

// Letters of any language typed into the text and into its name are kept
// as typed: the letters are outlined from the font, one letter each, the
// edits show them again after the refresh, and undo brings back the old
// text.
TEST_F(TextPageTest, LettersOfAnyLanguageAreTypedAndKept) {
  const std::string word =
      "\xC5\x81\xC3\xB3"
      "d\xC5\xBA\xD0\x96";  // "ŁódźЖ"
  const QString typed = QString::fromUtf8(word.c_str());
  Text()->SetFontName("DejaVu Sans", true);
  QApplication::processEvents();
  auto* text = Control<KTextEdit>(Parameters(), "edtText");
  ASSERT_NE(text, nullptr);
  const std::size_t letters = Resources();  // T, e, x, t
  const std::size_t before = UndoCount();
  Type(text, typed);
  Leave();
  EXPECT_EQ(P().Text, word);
  EXPECT_EQ(text->Text(), typed);
  EXPECT_EQ(Resources(), letters - 4 + 5) << "one letter a character";
  EXPECT_EQ(UndoCount(), before + 1);

  auto* name = Control<KTextEdit>(page->Properties(), "edtObjectName");
  ASSERT_NE(name, nullptr);
  Type(name, typed + " 1");
  Leave();
  const KGeometryInstance* instance = Scene().GetGeometryInstance(id);
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->Parameters.Name, word + " 1");
  EXPECT_EQ(name->Text(), typed + " 1");
  Screenshot(ShownPage(), "text_page_letters_beyond_latin1");

  Execute(KCommand::Undo);
  Execute(KCommand::Undo);
  EXPECT_EQ(P().Text, "Text");
  EXPECT_EQ(text->Text(), "Text");
}

// The edits keep what the controls allow and the setters clamp: the
// refresh after the entry shows the value the text took, one step each.
TEST_F(TextPageTest, TheSettersClampWhatTheEditsAccept) {
  struct Case {
    const char* name;
    const char* typed;
    double stored;
  };
  const Case cases[] = {
      {"edtTextSize", "60", 50},      {"edtTextSize", "0.5", 1},
      {"edtTextSplitSize", "25", 20}, {"edtTextHeight", "0.005", 0.01},
      {"edtTextSegments", "25", 20},  {"edtTextSegments", "0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.typed);
    KControl* edit = Control(Parameters(), c.name);
    const std::size_t before = UndoCount();
    Type(edit, c.typed, Finish::Tab);
    const double stored = std::string(c.name) == "edtTextSize"        ? P().Size
                          : std::string(c.name) == "edtTextSplitSize" ? P().SplitSize
                          : std::string(c.name) == "edtTextHeight"    ? P().Height
                                                                      : P().Segments;
    EXPECT_NEAR(stored, c.stored, 1e-6);
    EXPECT_EQ(UndoCount(), before + 1);
    if (auto* f = dynamic_cast<KFloatSpinEdit*>(edit)) {
      EXPECT_NEAR(f->Value(), c.stored, 1e-6);
    } else {
      EXPECT_EQ(static_cast<KSpinEdit*>(edit)->Value(), static_cast<int>(c.stored));
    }
  }
}

// A text whose font is not installed shows the installed family it is
// drawn in, and the refresh leaves its font as it is; picking a font
// records one step at once.
TEST_F(TextPageTest, AFontThatIsNotInstalledShowsTheFamilyDrawnAndKeepsTheOldOne) {
  KImageComboBox* fonts = page->cmbTextFont;
  ASSERT_GT(fonts->List()->GetCount(), 1);
  // The installed families, sorted byte-wise, each once by its name.
  bool dejaVu = false;
  for (int i = 0; i < fonts->List()->GetCount(); ++i) {
    const QString name = fonts->List()->Item(i).caption;
    dejaVu = dejaVu || name == "DejaVu Sans";
    if (i > 0) {
      EXPECT_LE(fonts->List()->Item(i - 1).caption.toStdString(), name.toStdString());
    }
  }
  EXPECT_TRUE(dejaVu);
  KFontDevice device;
  ASSERT_TRUE(device.SelectFont("No Such Family 42", 12));
  const std::string drawn = device.GetFontFamily();
  Text()->SetFontName("No Such Family 42", true);
  QApplication::processEvents();
  EXPECT_GE(fonts->ItemIndex(), 0);
  EXPECT_EQ(fonts->ItemCaption().toStdString(), drawn);
  EXPECT_EQ(P().FontName, "No Such Family 42");
  // Selected again (the refresh of a selection change), it keeps it.
  Select(0);
  Select(id);
  EXPECT_EQ(fonts->ItemCaption().toStdString(), drawn);
  EXPECT_EQ(P().FontName, "No Such Family 42");
  const std::size_t before = UndoCount();

  Pick(fonts, 1);
  EXPECT_EQ(P().FontName, fonts->List()->Item(1).caption.toStdString());
  EXPECT_EQ(fonts->ItemIndex(), 1);
  EXPECT_EQ(UndoCount(), before + 1);
}

// Unchecking "Extrude" flattens the letters and disables "Height" and
// "Segments" at once without a step; leaving the box records one.
TEST_F(TextPageTest, ExtrudeEnablesHeightAndSegments) {
  auto* extrude = Control<KCheckBox>(Parameters(), "cbTextExtrude");
  KControl* height = Control(Parameters(), "edtTextHeight");
  KControl* segments = Control(Parameters(), "edtTextSegments");
  ASSERT_TRUE(extrude && height && segments);
  EXPECT_TRUE(extrude->Checked());
  EXPECT_TRUE(height->Enabled());
  const std::size_t before = UndoCount();
  Focus(extrude);
  Key(Qt::Key_Space);
  EXPECT_FALSE(P().Extrude);
  EXPECT_FALSE(height->Enabled());
  EXPECT_FALSE(segments->Enabled());
  EXPECT_EQ(UndoCount(), before);
  Leave();
  EXPECT_EQ(UndoCount(), before + 1);
  Execute(KCommand::Undo);
  EXPECT_TRUE(P().Extrude);
  EXPECT_TRUE(height->Enabled());

  // The page as a person sees it, a font picked and the Events group opened.
  Text()->SetFontName("DejaVu Sans", true);
  page->Events()->SetExpanded(true);
  Screenshot(Page(KPageSet::Text), "ui_page_text");
}

// The page's Events group and parameters show the selected text's values,
// also for a text whose surface is gone: nothing of the text shown before
// stays behind to be committed into it.
TEST_F(TextPageTest, TheEventsGroupAndParametersFollowTheSelection) {
  auto* over = Control<KImageComboBox>(page->Events(), "cmbMouseOverEvent");
  auto* button = Control<KButton>(page->Events(), "edtMouseOverEventEdit");
  ASSERT_TRUE(over && button);
  EXPECT_EQ(over->ItemIndexID(), 0);
  EXPECT_FALSE(button->Enabled());
  Scene().GetSelected<KGeometryInstance>()->SetMouseOverEvent(13, true);
  QApplication::processEvents();
  EXPECT_EQ(over->ItemIndexID(), 13);
  EXPECT_TRUE(button->Enabled());
  const unsigned other = Create(KCommand::CreateText);
  EXPECT_EQ(over->ItemIndexID(), 0);
  EXPECT_FALSE(button->Enabled());
  Select(id);
  EXPECT_EQ(over->ItemIndexID(), 13);

  KGeometryResourceTextCreator* second =
      KPageObjects::Find<KGeometryResourceTextCreator>(Scene(), other);
  ASSERT_NE(second, nullptr);
  second->SetSize(30, true);
  second->SetMaterialId(987654);
  ASSERT_EQ(Scene().GetMaterial(987654), nullptr);
  EXPECT_EQ(Control<KFloatSpinEdit>(Parameters(), "edtTextSize")->Value(), 10.0f);
  Select(other);
  EXPECT_EQ(Control<KFloatSpinEdit>(Parameters(), "edtTextSize")->Value(), 30.0f);
  EXPECT_EQ(over->ItemIndexID(), 0);
}

}  // namespace
