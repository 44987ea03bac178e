#include "ui/controls/kpagecontainer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "platform/kcanvas.h"
#include "support/glharness.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kpagecontainerbutton.h"
#include "ui/controls/kpictureset.h"
#include "ui/controls/kroundpagecontainer.h"
#include "ui/controls/kroundpagecontainerbutton.h"

namespace {

// The main window's side pages: six permanent, then two temporary ones.
struct Notebook {
  std::unique_ptr<QWidget> window = ShowWindow(1000, 400);
  KPageContainer* container = new KPageContainer(window.get());
  std::vector<KPage*> pages;

  Notebook() {
    const char* titles[] = {"Geometry", "Surface", "Camera", "Light",
                            "Timeline", "Scene",   "Torus",  "Presentation camera"};
    for (int i = 0; i < 8; ++i) {
      auto* page = new KPage(container, i < 6);
      page->SetTitle(titles[i]);
      pages.push_back(page);
    }
    QApplication::processEvents();
  }
  // Which pages show, which buttons show, and the down one, as text:
  // "shown 0 | buttons 0-5 | down 0".
  std::string State() const {
    std::string shown;
    std::string buttons;
    std::string down;
    for (size_t i = 0; i < pages.size(); ++i) {
      const std::string n = std::to_string(i);
      if (!pages[i]->isHidden()) {
        shown += (shown.empty() ? "" : ",") + n;
      }
      if (!container->Buttons()[i]->isHidden()) {
        buttons += (buttons.empty() ? "" : ",") + n;
      }
      if (container->Buttons()[i]->Down()) {
        down += (down.empty() ? "" : ",") + n;
      }
    }
    return "shown " + shown + " | buttons " + buttons + " | down " + down;
  }
};

TEST(KPageContainer, PageStateTable) {
  OMBRISK_NEED_DISPLAY();
  const std::string permanent = "0,1,2,3,4,5";
  struct Step {
    const char* name;
    std::function<void(Notebook&)> act;
    std::string state;
  };
  const std::vector<Step> steps = {
      {"registered", [](Notebook&) {}, "shown 0 | buttons " + permanent + " | down 0"},
      {"a permanent page", [](Notebook& n) { n.pages[2]->Activate(); },
       "shown 2 | buttons " + permanent + " | down 2"},
      {"temporary button shown, page kept", [](Notebook& n) { n.pages[6]->ShowPageButton(); },
       "shown 2 | buttons " + permanent + ",6 | down 2"},
      {"the temporary page", [](Notebook& n) { n.pages[6]->Activate(); },
       "shown 6 | buttons " + permanent + ",6 | down 6"},
      {"another temporary button stays hidden", [](Notebook& n) { n.pages[7]->ShowPageButton(); },
       "shown 6 | buttons " + permanent + ",6 | down 6"},
      {"a temporary page replaces another", [](Notebook& n) { n.pages[7]->Activate(); },
       "shown 7 | buttons " + permanent + ",7 | down 7"},
      {"a page shown under another's button",
       [](Notebook& n) { n.container->SetActivePage(n.pages[3], n.pages[7]); },
       "shown 3 | buttons " + permanent + ",7 | down 7"},
      {"restored", [](Notebook& n) { n.container->RestoreActivePage(); },
       "shown 7 | buttons " + permanent + ",7 | down 7"},
      {"a permanent page leaves the temporary button", [](Notebook& n) { n.pages[1]->Activate(); },
       "shown 1 | buttons " + permanent + ",7 | down 1"},
      {"temporary pages hidden", [](Notebook& n) { n.container->HideTemporaryPages(); },
       "shown 0 | buttons " + permanent + " | down 0"},
      {"a page not registered", [](Notebook& n) { n.container->SetActivePage(nullptr); },
       "shown 0 | buttons " + permanent + " | down 0"},
  };
  Notebook notebook;
  for (const Step& step : steps) {
    step.act(notebook);
    EXPECT_EQ(notebook.State(), step.state) << step.name;
  }
  // Hiding the temporary pages while the first of them is down hides its
  // button too (the page of an object deleted or undone must not stay).
  notebook.pages[6]->Activate();
  EXPECT_TRUE(notebook.pages[6]->IsActive());
  EXPECT_EQ(notebook.container->GetActivePage(), notebook.pages[6]);
  notebook.container->HideTemporaryPages();
  EXPECT_EQ(notebook.State(), "shown 0 | buttons " + permanent + " | down 0");
}

TEST(KPageContainer, HeaderButtonsAndPagesLayout) {
  OMBRISK_NEED_DISPLAY();
  Notebook n;
  const auto& buttons = n.container->Buttons();
  const int textHeight = TextHeightIn(buttons[0], "Geometry");
  EXPECT_EQ(buttons[0]->Width(), TextWidthIn(buttons[0], "Geometry") + 40);
  EXPECT_EQ(buttons[0]->Height(), textHeight + 10);
  EXPECT_EQ(n.container->HeaderHeight(), textHeight + 11);
  EXPECT_EQ(buttons[0]->Left(), 10);
  EXPECT_EQ(buttons[1]->Left(), 10 + buttons[0]->Width());
  EXPECT_FALSE(n.container->MarkerShown());
  // Every page sits under the header; the shown one spans the width.
  for (KPage* page : n.pages) {
    EXPECT_EQ(page->Top(), n.container->HeaderHeight());
    EXPECT_EQ(page->Height(), 400 - n.container->HeaderHeight());
  }
  EXPECT_EQ(n.pages[0]->Width(), 1000);
  // A temporary button comes after the permanent ones behind the marker.
  n.pages[6]->ShowPageButton();
  const int end = buttons[5]->Left() + buttons[5]->Width();
  EXPECT_TRUE(n.container->MarkerShown());
  EXPECT_EQ(n.container->MarkerX(), end);
  EXPECT_EQ(buttons[6]->Left(), end + 6);
  // A new title re-measures its button and moves those after it.
  n.pages[0]->SetTitle("Geo");
  EXPECT_EQ(buttons[0]->Width(), TextWidthIn(buttons[0], "Geo") + 40);
  EXPECT_EQ(buttons[1]->Left(), 10 + buttons[0]->Width());
  // The picture: the dark header with the marker, the line under it.
  const QImage picture = n.container->PaintPicture(1).copy();
  const int h = n.container->HeaderHeight();
  EXPECT_EQ(PixelAt(picture, 2, 2), 0x141414u);
  EXPECT_EQ(PixelAt(picture, 2, h - 1), 0x000000u);
  EXPECT_EQ(PixelAt(picture, 2, h + 5), 0x141414u);
  const QImage marker = KPageContainer::Parts()[0].Image();
  for (int y = 0; y < marker.height(); ++y) {
    for (int x = 0; x < marker.width(); ++x) {
      const std::uint32_t expected = KCanvas::FromRgb(marker.pixel(x, y));
      EXPECT_EQ(PixelAt(picture, n.container->MarkerX() + x, 4 + y),
                expected == 0xFF00F0 ? 0x141414u : expected);
    }
  }
}

TEST(KPageContainer, ClickingAButtonShowsItsPage) {
  OMBRISK_NEED_DISPLAY();
  Notebook n;
  KPageContainerButton* camera = n.container->Buttons()[2];
  ClickFromTo(camera, QPoint(5, 5), QPoint(camera->Width(), 5));  // released outside
  EXPECT_EQ(n.container->ActivePageIndex(), 0);
  EXPECT_FALSE(camera->Pressed());
  ClickFromTo(camera, QPoint(5, 5), QPoint(5, 5));
  EXPECT_EQ(n.container->ActivePageIndex(), 2);
  EXPECT_EQ(n.container->DownButtonIndex(), 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !n.pages[2]->isHidden(); }, kEventMs));
  // The right button does not press.
  ClickFromTo(n.container->Buttons()[3], QPoint(5, 5), QPoint(5, 5));
  QTest::mouseClick(n.container->Buttons()[4], Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(n.container->ActivePageIndex(), 3);
  // The looks: grey text; down, orange text; hovered, an orange block.
  KPageContainerButton* button = n.container->Buttons()[1];
  QImage picture = button->PaintPicture(1).copy();
  EXPECT_EQ(PixelAt(picture, 2, 2), 0x141414u);
  button->SetHover(true);
  picture = button->PaintPicture(1).copy();
  EXPECT_EQ(PixelAt(picture, 2, 2), 0x00C0FFu);
}

TEST(KPageContainer, EmptyAndForeignOwners) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(200, 200);
  auto* container = new KPageContainer(window.get());
  EXPECT_EQ(container->GetActivePage(), nullptr);
  auto* round = new KRoundPageContainer(window.get());
  auto* page = new KPage(round, true);
  EXPECT_FALSE(page->IsActive());
  page->Activate();  // nothing on another owner
  page->ShowPageButton();
  EXPECT_EQ(KPageContainer::Parts().Loads(), 1);
}

TEST(KRoundPageContainer, TabsAndPageGeometry) {
  OMBRISK_NEED_DISPLAY();
  auto window = ShowWindow(400, 300);
  auto* round = new KRoundPageContainer(window.get());
  EXPECT_TRUE(round->TabStop());
  // No visible tab: the header stays 0, the page starts at y 1.
  auto* hiddenTab = new KPage(round, false);
  hiddenTab->SetTitle("Create & modify");
  QApplication::processEvents();
  EXPECT_EQ(round->HeaderHeight(), 0);
  EXPECT_EQ(hiddenTab->Left(), 8);
  EXPECT_EQ(hiddenTab->Top(), 1);
  EXPECT_EQ(hiddenTab->Width(), 400 - 16);
  EXPECT_EQ(hiddenTab->Height(), 300 - 2);
  // A visible tab sets the header; the hidden one still takes its width.
  auto* second = new KPage(round, true);
  second->SetTitle("Second");
  const auto& tabs = round->Buttons();
  const int h = TextHeightIn(tabs[1], "Second") + 12;
  EXPECT_EQ(tabs[1]->Height(), h);
  EXPECT_EQ(tabs[1]->Width(), 170);
  EXPECT_EQ(tabs[0]->Left(), 10);
  EXPECT_EQ(tabs[1]->Left(), 180);
  EXPECT_EQ(round->HeaderHeight(), h);
  for (KPage* page : round->Pages()) {
    EXPECT_EQ(page->Left(), 8);
    EXPECT_EQ(page->Top(), h + 1);
    EXPECT_EQ(page->Width(), 400 - 16);
    EXPECT_EQ(page->Height(), 300 - h - 2);
  }
  // The first page registered stays active; a click on a tab switches,
  // a release outside it does not.
  EXPECT_EQ(round->ActiveIndex(), 0);
  ClickFromTo(tabs[1], QPoint(20, 10), QPoint(20, h));
  EXPECT_EQ(round->ActiveIndex(), 0);
  ClickFromTo(tabs[1], QPoint(20, 10), QPoint(20, 10));
  EXPECT_EQ(round->ActiveIndex(), 1);
  EXPECT_TRUE(second->isVisibleTo(round));
  EXPECT_FALSE(hiddenTab->isVisibleTo(round));
  EXPECT_TRUE(tabs[1]->Down());
  EXPECT_FALSE(tabs[0]->Down());
  // The frame: the form's colour above, the rounded body, the dark band
  // 25 pixels high.
  const QImage picture = round->PaintPicture(1).copy();
  EXPECT_EQ(PixelAt(picture, 5, h / 2), 0x5D6363u);
  EXPECT_EQ(PixelAt(picture, 0, h), 0x5D6363u);  // outside the rounded corner
  EXPECT_EQ(PixelAt(picture, 200, h), 0x2F2F2Fu);
  EXPECT_EQ(PixelAt(picture, 200, h + 10), 0x141414u);
  EXPECT_EQ(PixelAt(picture, 200, h + 24), 0x141414u);
  EXPECT_EQ(PixelAt(picture, 200, h + 25), 0x454545u);
  EXPECT_EQ(PixelAt(picture, 0, h + 150), 0x2F2F2Fu);
  // The down tab's rounded top in orange.
  const QImage tab = tabs[1]->PaintPicture(1).copy();
  EXPECT_EQ(PixelAt(tab, 0, 10), 0x5D6363u);
  EXPECT_EQ(PixelAt(tab, 85, 3), 0xFFD8ABu);
  EXPECT_EQ(PixelAt(tab, 85, 5), 0xE08C00u);
}

}  // namespace
