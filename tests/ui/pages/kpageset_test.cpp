// The page framework in the real main window: the 21 pages, the page the
// selection shows, the updating counter and the by-name helpers.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mesh/kgeometryresource.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "pagefixture.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/pages/kcommand.h"
#include "ui/pages/kcreationkinds.h"

namespace {

struct PageRow {
  const char* title;
  bool permanent;
};
const PageRow Pages[] = {
    {"Geometry", true},
    {"Surface", true},
    {"Camera", true},
    {"Light", true},
    {"Timeline", true},
    {"Scene", true},
    {"Extrude", false},
    {"Torus", false},
    {"Cylinder", false},
    {"Box", false},
    {"Sphere", false},
    {"Extruded sphere", false},
    {"Plane", false},
    {"Text", false},
    {"Gear-wheel", false},
    {"Arrow", false},
    {"Textured plane", false},
    {"Point and directional light", false},
    {"Free and target camera", false},
    {"Presentation camera", false},
    {"Geometry", false},
};

// The temporary pages whose header button shows.
std::vector<int> TemporaryButtons(const KPageContainer* container) {
  std::vector<int> shown;
  const auto& buttons = container->Buttons();
  for (int i = KPageSet::Extrude; i < static_cast<int>(buttons.size()); ++i) {
    if (!buttons[i]->isHidden()) {
      shown.push_back(i);
    }
  }
  return shown;
}

TEST_F(PageTest, TheContainerHoldsTheTwentyOnePagesInTheirOrderWithTheFirstShown) {
  const auto& pages = FindControl<KPageContainer>(*window, "pageContainer")->Pages();
  ASSERT_EQ(pages.size(), std::size(Pages));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i]->Title().toStdString(), Pages[i].title) << i;
    EXPECT_EQ(pages[i], Page(static_cast<int>(i)));
    EXPECT_EQ(!FindControl<KPageContainer>(*window, "pageContainer")->Buttons()[i]->isHidden(),
              Pages[i].permanent)
        << i;
  }
  EXPECT_EQ(ShownPage(), Page(KPageSet::GeometryButtons));
  EXPECT_EQ(window->Host().PageAt(KPageSet::Torus), Page(KPageSet::Torus));
  EXPECT_EQ(window->Host().PageAt(KPageSet::Geometry), Page(KPageSet::Geometry));
}

// Every widget under the page with its place, in creation order.
std::vector<std::pair<std::string, QRect>> Layout(const KPage* page) {
  std::vector<std::pair<std::string, QRect>> layout;
  for (const QWidget* child : page->findChildren<QWidget*>()) {
    layout.emplace_back(child->objectName().toStdString() + " " + child->metaObject()->className(),
                        QRect(child->mapTo(page, QPoint(0, 0)), child->size()));
  }
  return layout;
}

// The first window waits only for the permanent pages; a temporary page is
// built when its first selection shows it, quietly (no undo step of its
// own), and then lies out exactly as a page built with the window does.
TEST_F(PageTest, ATemporaryPageIsBuiltAtItsFirstSelectionAsItWouldHaveBeenAtStart) {
  for (int i = 0; i < KPageSet::PageCount(); ++i) {
    EXPECT_EQ(window->Host().Pages()->IsBuilt(i), Pages[i].permanent) << i;
  }
  const std::size_t before = UndoCount();
  Create(KCommand::CreateTorus);
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_TRUE(window->Host().Pages()->IsBuilt(KPageSet::Torus));
  EXPECT_FALSE(window->Host().Pages()->IsBuilt(KPageSet::Box));
  ASSERT_EQ(ShownPage(), Page(KPageSet::Torus));
  const KGeometryResourceTorusCreator* creator =
      Scene().GetSelected<KGeometryResourceTorusCreator>();
  ASSERT_NE(creator, nullptr);
  auto* radius = Control<KFloatSpinEdit>(Page(KPageSet::Torus), "edtTorusRadius1");
  ASSERT_NE(radius, nullptr);
  EXPECT_FLOAT_EQ(static_cast<float>(radius->Value()), creator->GetParameters().Radius1);

  // The same page built with its window, before the window grew.
  auto early = std::make_unique<TfrmOmbrisk3D>();
  ASSERT_TRUE(early->FormCreate());
  for (int i = 0; i < KPageSet::PageCount(); ++i) early->Host().Pages()->PageObject(i);
  early->resize(window->size());
  early->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(early.get(), 60000));
  early->Host().Action(KCommand::FourViews)->Execute();
  early->Host().Action(KCommand::CreateTorus)->Execute();
  QApplication::processEvents();
  ASSERT_EQ(FindControl<KPageContainer>(*early, "pageContainer")->GetActivePage(),
            early->Host().Pages()->Page(KPageSet::Torus));
  EXPECT_EQ(Layout(Page(KPageSet::Torus)), Layout(early->Host().Pages()->Page(KPageSet::Torus)));
  early->Host().Scene()->ClearModified();
  early.reset();
}

// Which page a selection shows, from the page shown before it: the page
// shown, the one whose button is down, the temporary buttons and the title.
TEST_F(PageTest, TheSelectionChoosesTitlesAndShowsItsPage) {
  const unsigned box1 = Create(KCommand::CreateBox);
  const unsigned box2 = Create(KCommand::CreateBox);
  const unsigned point = Create(KCommand::CreatePointLight);
  const unsigned directional = Create(KCommand::CreateDirectionalLight);
  const unsigned free = Create(KCommand::CreateFreeCamera);
  const unsigned target = Create(KCommand::CreateTargetCamera);
  const unsigned photo = Create(KCommand::CreatePhotoTargetCamera);
  const unsigned presentation = Create(KCommand::CreatePresentationCamera);
  const unsigned torus = Create(KCommand::CreateTorus);
  Select(box1);
  Scene().AddToSelection(box2, nullptr);
  Execute(KCommand::GroupGeometry);
  const unsigned group = Scene().Selection().GetId();
  ASSERT_NE(Scene().GetSelected<KGeometryGroup>(), nullptr);
  const unsigned loose = Create(KCommand::CreateBox);

  constexpr unsigned Multi = ~0u;
  struct Case {
    unsigned select;  // 0: nothing, Multi: the torus and the loose box
    int before;
    int shown;
    int down;
    std::vector<int> buttons;
    const char* title;  // of the page of the selection
  };
  const Case cases[] = {
      {torus,
       KPageSet::GeometryButtons,
       KPageSet::Torus,
       KPageSet::Torus,
       {KPageSet::Torus},
       "Torus"},
      {torus,
       KPageSet::Timeline,
       KPageSet::Timeline,
       KPageSet::Timeline,
       {KPageSet::Torus},
       "Torus"},
      {torus, KPageSet::Surface, KPageSet::Surface, KPageSet::Surface, {KPageSet::Torus}, "Torus"},
      {loose, KPageSet::ScenePage, KPageSet::Box, KPageSet::Box, {KPageSet::Box}, "Box"},
      {point,
       KPageSet::Surface,
       KPageSet::Light,
       KPageSet::Light,
       {KPageSet::Light},
       "Point light"},
      {directional,
       KPageSet::Timeline,
       KPageSet::Timeline,
       KPageSet::Timeline,
       {KPageSet::Light},
       "Directional light"},
      {free,
       KPageSet::GeometryButtons,
       KPageSet::Camera,
       KPageSet::Camera,
       {KPageSet::Camera},
       "Free camera"},
      {target,
       KPageSet::Surface,
       KPageSet::Camera,
       KPageSet::Camera,
       {KPageSet::Camera},
       "Target camera"},
      {photo,
       KPageSet::LightButtons,
       KPageSet::Camera,
       KPageSet::Camera,
       {KPageSet::Camera},
       "Photo target"},
      {presentation,
       KPageSet::GeometryButtons,
       KPageSet::PresentationCamera,
       KPageSet::PresentationCamera,
       {KPageSet::PresentationCamera},
       "Presentation camera"},
      {group, KPageSet::Surface, KPageSet::Timeline, KPageSet::Timeline, {}, nullptr},
      {group,
       KPageSet::ScenePage,
       KPageSet::GeometryButtons,
       KPageSet::GeometryButtons,
       {},
       nullptr},
      {Multi, KPageSet::Timeline, KPageSet::Timeline, KPageSet::Timeline, {}, nullptr},
      {Multi,
       KPageSet::CameraButtons,
       KPageSet::GeometryButtons,
       KPageSet::GeometryButtons,
       {},
       nullptr},
      {0, KPageSet::Timeline, KPageSet::GeometryButtons, KPageSet::GeometryButtons, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "select " << c.select << " from page " << c.before);
    // From another selection, so that the selection changes.
    Select(c.select == 0 ? torus : 0);
    Page(c.before)->Activate();
    if (c.select == Multi) {
      Select(torus);
      Scene().AddToSelection(loose, nullptr);
    } else {
      Select(c.select);
    }
    EXPECT_EQ(FindControl<KPageContainer>(*window, "pageContainer")->ActivePageIndex(), c.shown);
    EXPECT_EQ(FindControl<KPageContainer>(*window, "pageContainer")->DownButtonIndex(), c.down);
    EXPECT_EQ(TemporaryButtons(FindControl<KPageContainer>(*window, "pageContainer")), c.buttons);
    if (c.title != nullptr) {
      EXPECT_EQ(Page(c.buttons.front())->Title().toStdString(), c.title);
    }
  }
  // A click on the button shown behind the timeline shows its page.
  Select(0);
  Page(KPageSet::Timeline)->Activate();
  Select(torus);
  FindControl<KPageContainer>(*window, "pageContainer")
      ->Buttons()[KPageSet::Torus]
      ->OnClick(FindControl<KPageContainer>(*window, "pageContainer")->Buttons()[KPageSet::Torus]);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Torus));
}

// Each kind of the creation table: its command makes an object of its type,
// whose page is the one its row names, under the title its row gives.
TEST_F(PageTest, EveryCreationKindMakesItsObjectAndShowsItsPage) {
  for (const KCreationKinds::Kind& kind : KCreationKinds::All()) {
    if (kind.name == nullptr) continue;  // the import asks for a file
    SCOPED_TRACE(CommandName(kind.command));
    Create(kind.command);
    int type = -1;
    if (const KGeometryInstance* instance = Scene().GetSelected<KGeometryInstance>()) {
      const KGeometryResource* resource = Scene().GetGeometryResource(instance->ResourceId);
      ASSERT_NE(resource, nullptr);
      type = resource->GetCreatorType();
      EXPECT_EQ(kind.family, KCreationKinds::Family::Geometry);
    } else if (const KLight* light = Scene().GetSelected<KLight>()) {
      type = light->Parameters.Type;
      EXPECT_EQ(kind.family, KCreationKinds::Family::Light);
    } else if (const KCamera* camera = Scene().GetSelected<KCamera>()) {
      type = camera->Parameters.Type;
      EXPECT_EQ(kind.family, KCreationKinds::Family::Camera);
    }
    EXPECT_EQ(type, kind.type);
    const KPage* shown = ShownPage();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Title().toStdString(),
              kind.selectedTitle != nullptr ? kind.selectedTitle : kind.pageTitle);
    EXPECT_EQ(shown, Page(KPageSet::PageOfSelection(Scene()).index));
  }
}

TEST_F(PageTest, TheUpdatingCounterNestsThroughASelectionChange) {
  EXPECT_FALSE(window->Host().Updating());
  window->Host().BeginUpdate();
  window->Host().BeginUpdate();
  window->Host().EndUpdate();
  EXPECT_TRUE(window->Host().Updating());
  // The selection change brackets its focus move; the outer update holds.
  window->Host().OnSelectionChanged(&Scene());
  EXPECT_TRUE(window->Host().Updating());
  window->Host().EndUpdate();
  EXPECT_FALSE(window->Host().Updating());
  window->Host().EndUpdate();  // one too many changes nothing
  window->Host().BeginUpdate();
  EXPECT_TRUE(window->Host().Updating());
  window->Host().EndUpdate();
  EXPECT_FALSE(window->Host().Updating());
}

// The helpers on a group with a nested group: the descending ones find a
// control inside the nested box, the direct ones do not, and a name in the
// nested box is found before the same name owned after it.
TEST_F(PageTest, TheByNameHelpersSearchAsTheirRuleSays) {
  KGroupBox outer(nullptr);
  auto* inner = new KGroupBox(&outer);
  inner->setObjectName("gbInner");
  auto* nestedEdit = new KTextEdit(inner);
  nestedEdit->setObjectName("edtValue");
  auto* nestedSpin = new KFloatSpinEdit(inner);
  nestedSpin->setObjectName("edtValue");
  auto* ownSpin = new KFloatSpinEdit(&outer);
  ownSpin->setObjectName("edtValue");
  auto* ownCombo = new KImageComboBox(&outer);
  ownCombo->setObjectName("cmbItems");
  ownCombo->AddItem(-1, -1, 7, "Seven");

  EXPECT_FALSE(KPageControls::SetEditTextByName(&outer, "edtValue", "typed"));
  EXPECT_TRUE(nestedEdit->Text().isEmpty());
  EXPECT_TRUE(KPageControls::SetFloatValueByName(&outer, "edtValue", 4.5f));
  EXPECT_FLOAT_EQ(nestedSpin->Value(), 4.5f);
  EXPECT_FLOAT_EQ(ownSpin->Value(), 0.0f);
  EXPECT_EQ(KPageControls::FindControlByName(&outer, "edtValue"), nestedEdit);
  EXPECT_EQ(KPageControls::FindControlByName(&outer, "missing"), nullptr);
  EXPECT_FALSE(KPageControls::SetIntValueByName(&outer, "edtValue", 3));
  // The group box by its own name before its contents.
  EXPECT_TRUE(KPageControls::SetControlVisibleByName(&outer, "gbInner", false));
  EXPECT_TRUE(inner->isHidden());
  EXPECT_TRUE(KPageControls::SetControlEnabledByName(&outer, "edtValue", false));
  EXPECT_FALSE(nestedEdit->isEnabled());
  KPageControls::SetControlsEnabled(&outer, false);
  EXPECT_FALSE(ownSpin->isEnabled());
  EXPECT_FALSE(ownCombo->isEnabled());
  // Combo boxes: directly owned only; 0 when absent.
  EXPECT_TRUE(KPageControls::SetComboItemByName(&outer, "cmbItems", 7));
  EXPECT_EQ(KPageControls::GetComboItemByName(&outer, "cmbItems"), 7);
  EXPECT_EQ(KPageControls::GetComboItemByName(inner, "cmbItems"), 0);
}

TEST_F(PageTest, TheSurfaceListHoldsEverySurfaceAndSelectsOnlyAnExistingOne) {
  Create(KCommand::CreateBox);
  Scene().CreateMaterial("Second", nullptr);
  KImageComboBox combo(nullptr);
  const auto& materials = Scene().Objects().Materials();
  ASSERT_GE(materials.size(), 2u);
  const unsigned last = materials.rbegin()->first;
  KPageControls::FillMaterialsCombo(&Scene(), &combo, static_cast<int>(last));
  EXPECT_EQ(combo.ItemIndexID(), static_cast<int>(last));
  EXPECT_EQ(combo.ItemCaption().toStdString(), "Second");
  KPageControls::FillMaterialsCombo(&Scene(), &combo, 999999);
  ASSERT_NE(combo.List(), nullptr);
  EXPECT_EQ(combo.List()->GetCount(), static_cast<int>(materials.size()));
  EXPECT_EQ(combo.ItemIndex(), -1);
  KPageControls::FillMaterialsCombo(&Scene(), nullptr, 1);  // nothing to fill
}

}  // namespace
