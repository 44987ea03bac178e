// The torus, box, sphere and plane pages and the surface page on the main
// window: typed values against the controls' ranges and the setters'
// clamps, the enabling and visibility rules, the randomiser, the radio
// buttons, a rebuild per page with its undo, a picture of each page, and the
// controls following the model after a change made elsewhere.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "history/khistory.h"
#include "mesh/kgeometryresource.h"
#include "objects/kmaterial.h"
#include "pagefixture.h"
#include "platform/kglwindow.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "scene/kscene.h"
#include "scene/kscenedocumentwriter.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kradiobutton.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kboxpage.h"
#include "ui/pages/kpageset.h"
#include "ui/pages/kplanepage.h"
#include "ui/pages/kspherepage.h"
#include "ui/pages/ksurfacepage.h"
#include "ui/pages/ktoruspage.h"

namespace {

// Each helper acts on the real window through typed text, mouse clicks or commands, and reads the
// outcome from the scene, the saved text of the document or the undo count. An ASSERT inside a
// helper ends only that helper: the failure is recorded, but the test that called it runs on.
class TiledPagesTest : public PageTest {
 public:
  // These accessors are public because the case tables call them from lambdas through a plain
  // TiledPagesTest reference. A test body belongs to a class derived from this one, and C++ would
  // refuse it a protected member through a reference to the base.
  KTorusPage& Torus() { return *window->Host().Pages()->Get<KTorusPage>(KPageSet::Torus); }
  KBoxPage& Box() { return *window->Host().Pages()->Get<KBoxPage>(KPageSet::Box); }
  KSpherePage& Sphere() { return *window->Host().Pages()->Get<KSpherePage>(KPageSet::Sphere); }
  KPlanePage& Plane() { return *window->Host().Pages()->Get<KPlanePage>(KPageSet::Plane); }
  KSurfacePage& Surface() { return *window->Host().Pages()->Get<KSurfacePage>(KPageSet::Surface); }

  // Types text into an edit, confirms it with Enter and leaves the edit.
  void Enter(KControl* edit, const QString& text) {
    // A disabled edit could not take the text, so a test has to bring about the enabling condition
    // first, for instance turn tiling on before it enters a tile count.
    ASSERT_TRUE(edit->isEnabled()) << edit->objectName().toStdString();
    Type(edit, text, Finish::Enter);
    Leave();
  }

  // Presses 8 pixels in from the left edge at half the height, one point that serves buttons,
  // check boxes and radio buttons alike. Pending events are then handled, so that the caller can
  // check the outcome at once.
  void Click(KControl* control) {
    ASSERT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
    QApplication::processEvents();
  }

  // The scene as the writer saves it. Comparing two of these texts shows that an undo restored
  // everything that gets saved, or that a click wrote nothing; state that is not saved escapes the
  // comparison. The check is an EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  std::string Document() {
    std::ostringstream out;
    EXPECT_TRUE(KSceneDocumentWriter(Scene()).SaveDocument(out));
    return out.str();
  }

  // The face and vertex counts of the active view's status line.
  std::pair<int, int> StatusCounts() {
    // The grabbed picture is dropped: the call is there to have the view drawn before its caption
    // is read, so that the counts belong to the present mesh.
    window->Host().ActiveView()->grabFramebuffer();
    const std::string caption = window->Host().ActiveView()->GetCaption();
    int faces = -1;
    int vertices = -1;
    const std::size_t f = caption.find("Faces: ");
    const std::size_t v = caption.find("Vertices: ");
    // 7 and 10 are the lengths of the two labels with their trailing space. The conversion stops
    // at the first character after the number, so "Faces: 300" followed by other text gives 300. A
    // label that is not found leaves its count at -1, which no mesh can have.
    if (f != std::string::npos) faces = std::stoi(caption.substr(f + 7));
    if (v != std::string::npos) vertices = std::stoi(caption.substr(v + 10));
    return {faces, vertices};
  }

  // Gives the lambdas of the radio cases the selected object. They use the result unchecked, so T
  // has to be the type of the object the case has just created.
  template <class T>
  T* Selected() {
    return Scene().GetSelected<T>();
  }

  // Goes through the base creator, so it works for each of the primitives here, and finds the
  // surface by the selected geometry's material id, not by which surface is current. It returns
  // null when no creator is selected; the tests use the result unchecked and so create an object
  // first.
  KMaterial* SurfaceOfSelection() {
    KGeometryResourceBaseCreator* creator = Scene().GetSelected<KGeometryResourceBaseCreator>();
    return creator != nullptr ? Scene().GetMaterial(creator->GetMaterialId()) : nullptr;
  }

  // Changes the selected creator's own count (set) and tile pattern through
  // its setters, as a command or a script would, with the page showing: the
  // page's controls follow, then follow the undo of each step back to the
  // document they began on.
  template <class TCreator, class TPage>
  void ExpectControlsFollow(TPage& page, KSpinEdit* own, void (TCreator::*set)(int, bool),
                            int value) {
    // The selection has to be a TCreator, as it is right after Create. The value passed in has to
    // differ from the present one and lie within the setter's limits, or the checks of the shown
    // value and of the step count fail.
    TCreator* creator = Scene().template GetSelected<TCreator>();
    ASSERT_NE(creator, nullptr);
    // The baselines are taken before the first setter runs; the checks after the undos compare
    // against them.
    const std::string before = Document();
    const std::size_t steps = UndoCount();
    const int was = own->Value();
    KSpinEdit* filled = page.tiling.CountEdit(0);
    const int filledWas = filled->Value();
    // Reads the three buttons anew on each call, so the same lambda serves for the state before,
    // during and after the changes.
    const auto sums = [&page] {
      return std::vector<bool>{page.tiling.LogicalSumRadio(0)->Checked(),
                               page.tiling.LogicalSumRadio(1)->Checked(),
                               page.tiling.LogicalSumRadio(2)->Checked()};
    };
    const std::vector<bool> sumsWere = sums();
    // Tiling has to start off: otherwise turning it on below would be no change, and the checks
    // that the box is cleared and the count disabled after the undos would not hold.
    ASSERT_FALSE(page.tiling.TilingBox()->Checked());

    (creator->*set)(value, true);
    creator->SetTiling(true, true);
    // Adding 2 to the present count makes sure that the new value differs from the old one,
    // whatever the primitive begins with.
    creator->SetFilledAxis1(filledWas + 2, true);
    creator->SetLogicalSum(0, true);
    QApplication::processEvents();
    EXPECT_EQ(own->Value(), value);
    EXPECT_TRUE(page.tiling.TilingBox()->Checked());
    EXPECT_TRUE(filled->isEnabled());
    EXPECT_EQ(filled->Value(), filledWas + 2);
    EXPECT_EQ(sums(), std::vector<bool>({true, false, false}));
    // A sum of none of the buttons (a document may hold any) shows AND.
    creator->SetLogicalSum(5, true);
    QApplication::processEvents();
    EXPECT_EQ(sums(), std::vector<bool>({false, true, false}));

    // One step for each setter call above: the own count, the tiling, the filled count, and the
    // sums 0 and 5. The same number of undos then takes them back in reverse order, the sum first
    // and the own count last.
    ASSERT_EQ(UndoCount(), steps + 5);
    for (int step = 0; step < 5; ++step) Execute(KCommand::Undo);
    EXPECT_EQ(own->Value(), was);
    EXPECT_FALSE(page.tiling.TilingBox()->Checked());
    EXPECT_FALSE(filled->isEnabled());
    EXPECT_EQ(filled->Value(), filledWas);
    EXPECT_EQ(sums(), sumsWere);
    // Showing the values wrote nothing back.
    EXPECT_EQ(Document(), before);
  }
};

// Follows a typed text through the control's range, then the setter's clamp, into the stored
// parameter and back to what the control shows. With "900" for the box's segments the control lets
// 900 through, the setter stores 100, and the control must then show 100 as well.
TEST_F(TiledPagesTest, TypedValuesAreClampedByTheControlThenByTheSetter) {
  struct Case {
    KCommand create;
    // The control and the stored value are functions because the table is built before any object
    // exists; they are looked up once the case's object has been created and selected.
    std::function<KSpinEditBase*(TiledPagesTest&)> control;
    const char* typed;
    std::function<double(KScene&)> stored;
    double expected;  // stored and shown
  };
  // This lambda and the three after it return a copy of the parameters of the selected creator, so
  // each call reads the state at that moment. The cases capture them by reference, which holds as
  // they are declared ahead of the table.
  auto torus = [](KScene& s) {
    return s.GetSelected<KGeometryResourceTorusCreator>()->GetParameters();
  };
  auto box = [](KScene& s) {
    return s.GetSelected<KGeometryResourceBoxCreator>()->GetParameters();
  };
  auto sphere = [](KScene& s) {
    return s.GetSelected<KGeometryResourceSphereCreator>()->GetParameters();
  };
  auto plane = [](KScene& s) {
    return s.GetSelected<KGeometryResourcePlaneCreator>()->GetParameters();
  };
  const Case cases[] = {
      // The control takes 99999 segments; the box keeps 100.
      {KCommand::CreateBox, [](TiledPagesTest& t) { return t.Box().edtBoxSegments; }, "900",
       [&](KScene& s) { return box(s).Segments; }, 100},
      // The sides' control holds 3 to 100 itself.
      {KCommand::CreateTorus, [](TiledPagesTest& t) { return t.Torus().edtTorusSides1; }, "2",
       [&](KScene& s) { return torus(s).Sides1; }, 3},
      {KCommand::CreateTorus, [](TiledPagesTest& t) { return t.Torus().edtTorusRadius2; }, "0",
       [&](KScene& s) { return torus(s).Radius2; }, 0.001},
      {KCommand::CreateSphere, [](TiledPagesTest& t) { return t.Sphere().edtSphereSides; }, "1",
       [&](KScene& s) { return sphere(s).Sides; }, 3},
      {KCommand::CreatePlane, [](TiledPagesTest& t) { return t.Plane().edtPlaneSides; }, "900",
       [&](KScene& s) { return plane(s).Sides; }, 100},
  };
  // Cases in a row for the same primitive share one object: the torus radius is typed on the torus
  // whose sides were just set to 3. The optional starts empty and so differs from any command,
  // which makes the first case create its object.
  std::optional<KCommand> created;
  for (const Case& c : cases) {
    if (created != c.create) {
      Create(c.create);
      created = c.create;
    }
    KSpinEditBase* control = c.control(*this);
    SCOPED_TRACE(control->objectName().toStdString() + " <- " + c.typed);
    Enter(control, c.typed);
    EXPECT_NEAR(c.stored(Scene()), c.expected, 1e-6);
    // The base type covers whole-number and float edits, and the cast tells them apart. The radius
    // is the one float edit in the table, so the static cast in the other branch holds; a third
    // kind of control would need a branch of its own.
    if (auto* edit = dynamic_cast<KSpinEdit*>(control)) {
      EXPECT_EQ(edit->Value(), static_cast<int>(c.expected));
    } else {
      // Compared with a tolerance because 0.001 held as a float is not the same number as the
      // double 0.001.
      EXPECT_NEAR(static_cast<KFloatSpinEdit*>(control)->Value(), c.expected, 1e-6);
    }
  }

  // The counts of the tiling group: filled at least 1 in the control and
  // the setter, three typed digits at most.
  Create(KCommand::CreateTorus);
  // The counts are disabled until tiling is on, and Enter insists on an enabled edit.
  Click(Torus().tiling.TilingBox());
  Leave();
  Enter(Torus().tiling.CountEdit(0), "0");
  EXPECT_EQ(Scene().GetSelected<KGeometryResourceTorusCreator>()->GetParameters().FilledAxis1, 1);
  // The digits after the third are dropped while typing, so "12890" becomes 128. Were the whole
  // number taken and then clamped, the result would be a limit of the range instead.
  Enter(Torus().tiling.CountEdit(3), "12890");
  EXPECT_EQ(Scene().GetSelected<KGeometryResourceTorusCreator>()->GetParameters().EmptyAxis2, 128);
  EXPECT_EQ(Torus().tiling.CountEdit(3)->Value(), 128);
}

// The conditions are set through the model's setters, so the pages have to apply their enabling
// rules when the model changes and not just when one of their own controls is clicked.
TEST_F(TiledPagesTest, LineControlsFollowLinesTilingAndTheirOwnConditions) {
  // Box: the three line modes need lines, no tiling and segments other
  // than 1; "Skew tiling" follows "Tiling".
  struct BoxCase {
    bool lines;
    bool tiling;
    int segments;
    bool modes;
  };
  // The first row meets all the conditions and each later row breaks exactly one: the segments,
  // the tiling, then the lines. A failing row therefore points at the condition that was not
  // respected.
  const BoxCase boxCases[] = {{true, false, 2, true},
                              {true, false, 1, false},
                              {true, true, 2, false},
                              {false, false, 2, false}};
  Create(KCommand::CreateBox);
  KBoxPage& box = Box();
  for (const BoxCase& c : boxCases) {
    SCOPED_TRACE(testing::Message() << c.lines << c.tiling << c.segments);
    // Whether lines are drawn is stored on the surface, while tiling and segments are stored on
    // the creator, so the page has to follow both objects.
    SurfaceOfSelection()->SetSurfaceLines(c.lines, true);
    Scene().GetSelected<KGeometryResourceBoxCreator>()->SetTiling(c.tiling, true);
    Scene().GetSelected<KGeometryResourceBoxCreator>()->SetSegments(c.segments, true);
    QApplication::processEvents();
    EXPECT_EQ(box.rbBoxEdgeLines->isEnabled(), c.modes);
    EXPECT_EQ(box.rbBoxGridLines->isEnabled(), c.modes);
    EXPECT_EQ(box.rbBoxSkewLines->isEnabled(), c.modes);
    // These two follow tiling alone, so among the rows they are enabled just in the third, where
    // the line modes are disabled.
    EXPECT_EQ(box.tiling.SkewTilingBox()->isEnabled(), c.tiling);
    EXPECT_EQ(box.tiling.RandomButton()->isEnabled(), c.tiling);
  }

  // Sphere: "Empty pole" also needs "Vertical lines"; its check is kept.
  struct SphereCase {
    bool lines;
    bool tiling;
    bool vertical;
    bool lineBoxes;
    bool pole;
  };
  // The line boxes need lines without tiling, and the pole box needs its vertical lines on top of
  // that. The second row separates the two rules: with vertical lines off, the line boxes stay
  // enabled and the pole box does not.
  const SphereCase sphereCases[] = {{true, false, true, true, true},
                                    {true, false, false, true, false},
                                    {true, true, true, false, false},
                                    {false, false, true, false, false}};
  Create(KCommand::CreateSphere);
  KSpherePage& sphere = Sphere();
  // Set once before the rows, so that the check at the end of each row shows that disabling the
  // box does not clear it.
  Scene().GetSelected<KGeometryResourceSphereCreator>()->SetEmptyPole(true, true);
  for (const SphereCase& c : sphereCases) {
    SCOPED_TRACE(testing::Message() << c.lines << c.tiling << c.vertical);
    SurfaceOfSelection()->SetSurfaceLines(c.lines, true);
    Scene().GetSelected<KGeometryResourceSphereCreator>()->SetTiling(c.tiling, true);
    Scene().GetSelected<KGeometryResourceSphereCreator>()->SetVerticalLines(c.vertical, true);
    QApplication::processEvents();
    EXPECT_EQ(sphere.cbSphereVerticalLines->isEnabled(), c.lineBoxes);
    EXPECT_EQ(sphere.cbSphereHorizontalLines->isEnabled(), c.lineBoxes);
    EXPECT_EQ(sphere.cbSphereEmptyPole->isEnabled(), c.pole);
    EXPECT_TRUE(sphere.cbSphereEmptyPole->Checked());
  }

  // Torus: the two line boxes need lines and no tiling; clicking "Tiling"
  // applies the enabling rule of the tiling group at once.
  Create(KCommand::CreateTorus);
  KTorusPage& torus = Torus();
  // Lines are turned on while tiling is off, which enables the line boxes. When they are disabled
  // after the click below, tiling is the sole cause.
  SurfaceOfSelection()->SetSurfaceLines(true, true);
  QApplication::processEvents();
  EXPECT_TRUE(torus.cbTorusRadius1Lines->isEnabled());
  EXPECT_FALSE(torus.tiling.CountEdit(0)->isEnabled());
  EXPECT_FALSE(torus.tiling.LogicalSumRadio(0)->isEnabled());
  Click(torus.tiling.TilingBox());
  EXPECT_TRUE(torus.tiling.CountEdit(0)->isEnabled());
  EXPECT_TRUE(torus.tiling.LogicalSumLabel()->isEnabled());
  EXPECT_TRUE(torus.tiling.RandomBoxes().front()->isEnabled());
  EXPECT_FALSE(torus.cbTorusRadius1Lines->isEnabled());
  EXPECT_FALSE(torus.cbTorusRadius2Lines->isEnabled());
  EXPECT_TRUE(torus.tiling.Picture()->isEnabled());
  // Now both lines and tiling are off: the line boxes stay disabled for want of lines, and the
  // counts are disabled again although the change came from the setter and not from a click.
  SurfaceOfSelection()->SetSurfaceLines(false, true);
  Scene().GetSelected<KGeometryResourceTorusCreator>()->SetTiling(false, true);
  QApplication::processEvents();
  EXPECT_FALSE(torus.cbTorusRadius1Lines->isEnabled());
  EXPECT_FALSE(torus.tiling.CountEdit(5)->isEnabled());
}

TEST_F(TiledPagesTest, RandomIsOneUndoStepAndTheCheckedRadioRecordsNothing) {
  Create(KCommand::CreateTorus);
  KTorusPage& page = Torus();
  // The random button is disabled without tiling. The document and step count are saved after this
  // click, so the undo further down returns to a torus with tiling on.
  Click(page.tiling.TilingBox());
  Leave();
  const std::string before = Document();
  const std::size_t steps = UndoCount();

  // Nothing checked: no step, the document as it was.
  Click(page.tiling.RandomButton());
  EXPECT_EQ(UndoCount(), steps);
  EXPECT_EQ(Document(), before);

  // Radius 1, Sides 2 and Logical sum, drawn in that order.
  std::vector<unsigned> draws = {80, 3, 7};
  // Counts the draws. The source wraps around the three values, so a draw too many would not run
  // past the end but would show in this count.
  std::size_t next = 0;
  // The source holds references to two locals of this test, so it can be drawn from only while the
  // test runs.
  page.tiling.SetRandomSource([&] { return draws[next++ % draws.size()]; });
  const std::vector<KCheckBox*>& boxes = page.tiling.RandomBoxes();
  // The clicks below pick boxes by index, so a page with fewer or more of them has to stop the
  // test here.
  ASSERT_EQ(boxes.size(), 11u);
  Click(boxes[0]);  // Radius 1
  Click(boxes[3]);  // Sides 2
  Click(boxes[4]);  // Logical sum
  EXPECT_EQ(UndoCount(), steps) << "checking the boxes changes no object";
  Click(page.tiling.RandomButton());
  // One draw for each checked box and none for the others; otherwise the values would fall to the
  // wrong parameters.
  EXPECT_EQ(next, 3u);
  const KGeometryResourceTorusCreatorParameters& p =
      Scene().GetSelected<KGeometryResourceTorusCreator>()->GetParameters();
  EXPECT_FLOAT_EQ(p.Radius1, 1.3f);  // 1.0 * (1 + (80 mod 100 - 50) / 100)
  EXPECT_EQ(p.Sides2, 13);           // 15 + 3 mod 10 - 5
  EXPECT_EQ(p.LogicalSum, 1);        // 7 mod 3
  // Three parameters have changed, yet they form a single step, so the one undo below has to
  // restore all three.
  EXPECT_EQ(UndoCount(), steps + 1);
  EXPECT_FLOAT_EQ(page.edtTorusRadius1->Value(), 1.3f);
  EXPECT_TRUE(page.tiling.LogicalSumRadio(1)->Checked());

  Execute(KCommand::Undo);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(page.edtTorusSides2->Value(), 15);

  // "Uncheck all" leaves "Random" nothing to draw.
  Click(page.tiling.UncheckAllButton());
  for (KCheckBox* box : boxes) EXPECT_FALSE(box->Checked());
  Click(page.tiling.SlightRandomButton());
  EXPECT_EQ(Document(), before);

  // A click on the checked radio records nothing, another one step.
  const std::size_t radioSteps = UndoCount();
  // The undo has put the sum back to where the torus began, so the third button is checked again
  // and the click on it changes nothing.
  ASSERT_TRUE(page.tiling.LogicalSumRadio(2)->Checked());
  Click(page.tiling.LogicalSumRadio(2));
  EXPECT_EQ(UndoCount(), radioSteps);
  Click(page.tiling.LogicalSumRadio(0));
  EXPECT_EQ(Scene().GetSelected<KGeometryResourceTorusCreator>()->GetParameters().LogicalSum, 0);
  EXPECT_EQ(UndoCount(), radioSteps + 1);

  Create(KCommand::CreatePlane);
  // The line mode buttons are disabled without lines, and Click insists on an enabled control. The
  // step count is taken after this call, so that the change of the lines is not counted.
  SurfaceOfSelection()->SetSurfaceLines(true, true);
  QApplication::processEvents();
  const std::size_t planeSteps = UndoCount();
  Click(Plane().rbOutlineLines);
  EXPECT_EQ(UndoCount(), planeSteps);
  Click(Plane().rbGridLines);
  EXPECT_EQ(Scene().GetSelected<KGeometryResourcePlaneCreator>()->GetParameters().LinesMode, 1);
  EXPECT_EQ(UndoCount(), planeSteps + 1);
}

// Checks the whole way from a typed number to a rebuilt mesh and back, comparing the status line,
// the scene's own counts and, where it is known, the number worked out by hand.
TEST_F(TiledPagesTest, EachPageRebuildsTheMeshAndOneUndoRestoresTheDocument) {
  struct Case {
    KCommand create;
    std::function<KSpinEditBase*(TiledPagesTest&)> control;
    const char* typed;
    // A value of -1 means that no number is given; the sphere is then checked only against the
    // scene's count and for having changed.
    int faces;  // of the rebuilt mesh
    std::function<KPage*(TfrmOmbrisk3D&)> page;
    const char* picture;
  };
  // The typed value and the defaults give the faces: 10 typed sides by the torus's 15 others by 2
  // make 300, the box's 6 x 2 x 2 x 2 make 48, and the plane's 8 x 8 x 2 make 128.
  const Case cases[] = {
      // 10 x 15 quads of two triangles.
      {KCommand::CreateTorus, [](TiledPagesTest& t) { return t.Torus().edtTorusSides1; }, "10",
       10 * 15 * 2, [](TfrmOmbrisk3D& w) { return w.Host().PageAt(KPageSet::Torus); },
       "page_torus"},
      // Six sides of 2 x 2 cells.
      {KCommand::CreateBox, [](TiledPagesTest& t) { return t.Box().edtBoxSegments; }, "2",
       6 * 2 * 2 * 2, [](TfrmOmbrisk3D& w) { return w.Host().PageAt(KPageSet::Box); }, "page_box"},
      {KCommand::CreateSphere, [](TiledPagesTest& t) { return t.Sphere().edtSphereSides; }, "8", -1,
       [](TfrmOmbrisk3D& w) { return w.Host().PageAt(KPageSet::Sphere); }, "page_sphere"},
      // 8 x 8 cells.
      {KCommand::CreatePlane, [](TiledPagesTest& t) { return t.Plane().edtPlaneSides; }, "8",
       8 * 8 * 2, [](TfrmOmbrisk3D& w) { return w.Host().PageAt(KPageSet::Plane); }, "page_plane"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    // The scene must not count as modified when New runs on it. New then leaves the case with
    // nothing but its own object, on which the total face count relies.
    Scene().ClearModified();
    Execute(KCommand::New);
    Create(c.create);
    const auto [facesBefore, verticesBefore] = StatusCounts();
    const std::string before = Document();
    const std::size_t steps = UndoCount();
    Enter(c.control(*this), c.typed);
    // Enter confirms the text with the key and then leaves the edit; the two together must record
    // one step, not two.
    EXPECT_EQ(UndoCount(), steps + 1);
    const auto [faces, vertices] = StatusCounts();
    EXPECT_EQ(faces, Scene().Objects().FaceCount());
    EXPECT_EQ(vertices, Scene().Objects().VertexCount());
    EXPECT_NE(faces, facesBefore);
    EXPECT_NE(vertices, verticesBefore);
    if (c.faces >= 0) EXPECT_EQ(faces, c.faces);
    // Taken before the undo, so the picture shows the page with the typed value.
    Screenshot(c.page(*window), c.picture);

    Execute(KCommand::Undo);
    EXPECT_EQ(Document(), before);
    // Reading the counts draws the view again, so this shows that the undo rebuilt the mesh too
    // and did not merely put the parameters back.
    EXPECT_EQ(StatusCounts(), std::make_pair(facesBefore, verticesBefore));
  }
}

TEST_F(TiledPagesTest, TheSurfacePageShowsTheControlsOfTheShaderAndTheShading) {
  // Without surfaces every control is disabled and the shader's are hidden.
  ASSERT_EQ(Scene().GetCurrentMaterial(), nullptr);
  KSurfacePage& page = Surface();
  EXPECT_EQ(page.cmbSurfaceFillShader->ItemIndexID(), 0);
  // Asks whether the control would show if its group did, so the answer does not depend on which
  // page is in front. The isHidden checks further down likewise look at the control's own state
  // and not at its parents'.
  EXPECT_FALSE(page.colFillShaderColor->isVisibleTo(page.gbSurfaceFill));
  EXPECT_FALSE(page.cmbTexture->isVisibleTo(page.gbSurfaceFill));
  EXPECT_FALSE(page.edtTransparency->isEnabled());
  EXPECT_FALSE(page.cbSurfaceLines->isEnabled());
  EXPECT_FALSE(page.colPointsColor->isEnabled());
  EXPECT_FALSE(page.rbShadingFlat->isEnabled());
  EXPECT_EQ(page.lstSurfaces->GetCount(), 0);
  EXPECT_FALSE(Action(KCommand::CopySurface).Enabled());
  EXPECT_FALSE(Action(KCommand::DeleteSurface).Enabled());

  Create(KCommand::CreateBox);
  // The surface page is brought up by hand before its controls are checked. The new box came with
  // a surface, which is now the current one and the single entry of the list.
  Page(KPageSet::Surface)->Activate();
  QApplication::processEvents();
  KMaterial* surface = Scene().GetCurrentMaterial();
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(page.edtTransparency->isEnabled());
  EXPECT_EQ(page.lstSurfaces->GetCount(), 1);
  EXPECT_TRUE(Action(KCommand::CopySurface).Enabled());
  EXPECT_FALSE(Action(KCommand::DeleteSurface).Enabled()) << "the box uses it";

  // Each flag stands for the controls that show together: the texture's three, the cartoon
  // shader's three and the fill colour. Shader 2 shows two of these sets, shader 0 none.
  struct ShaderCase {
    int shader;
    bool texture, cartoon, fill;
  };
  const ShaderCase shaders[] = {{0, false, false, false},
                                {1, false, false, true},
                                {2, false, true, true},
                                {3, true, false, false}};
  for (const ShaderCase& c : shaders) {
    SCOPED_TRACE(c.shader);
    surface->SetFillShader(c.shader);
    QApplication::processEvents();
    EXPECT_EQ(page.cmbSurfaceFillShader->ItemIndexID(), c.shader);
    EXPECT_EQ(!page.cmbTexture->isHidden(), c.texture);
    EXPECT_EQ(!page.lblTexture->isHidden(), c.texture);
    EXPECT_EQ(!page.btnSurfaceTextureMeneger->isHidden(), c.texture);
    EXPECT_EQ(!page.edtCartoonShaderLevels->isHidden(), c.cartoon);
    EXPECT_EQ(!page.colCartoonShaderLineColor->isHidden(), c.cartoon);
    EXPECT_EQ(!page.edtCartoonShaderLineThickness->isHidden(), c.cartoon);
    EXPECT_EQ(!page.colFillShaderColor->isHidden(), c.fill);
  }
  // An unknown shader leaves the controls as the last one showed them.
  surface->Parameters.FillShader = 7;
  // The field was written directly, past the setter, so the page is refreshed by hand. The loop
  // ended on shader 3, and that is why the texture controls are the ones expected to stay.
  page.Refresh();
  EXPECT_TRUE(!page.cmbTexture->isHidden());

  struct ShadingCase {
    int shading;
    // A pointer to member names the button without needing a page, so the table stays constant and
    // the loop applies it to the real page.
    KRadioButton* KSurfacePage::*radio;
    bool lighting;
  };
  const ShadingCase shadings[] = {{0, &KSurfacePage::rbShadingLightingDisabled, false},
                                  {1, &KSurfacePage::rbShadingSmooth, true},
                                  {2, &KSurfacePage::rbShadingFlat, true}};
  for (const ShadingCase& c : shadings) {
    SCOPED_TRACE(c.shading);
    surface->SetShading(c.shading, true);
    QApplication::processEvents();
    EXPECT_TRUE((page.*c.radio)->Checked());
    EXPECT_EQ(page.edtSelfIllumination->isEnabled(), c.lighting);
    EXPECT_EQ(page.colSpecularColor->isEnabled(), c.lighting);
    EXPECT_EQ(page.edtShininess->isEnabled(), c.lighting);
  }

  // Shaking lines need the lines, their range needs both; the values stay.
  struct LinesCase {
    bool lines, shaking, shakingEnabled, rangeEnabled;
  };
  // Shaking needs lines, and the range needs lines and shaking. The first row stores shaking
  // without lines: both controls are disabled, yet the box still shows its check.
  const LinesCase lines[] = {
      {false, true, false, false}, {true, false, true, false}, {true, true, true, true}};
  for (const LinesCase& c : lines) {
    surface->SetSurfaceLines(c.lines, true);
    surface->SetShakingLines(c.shaking, true);
    QApplication::processEvents();
    EXPECT_EQ(page.cbCartoonLines->isEnabled(), c.shakingEnabled);
    EXPECT_EQ(page.edtCartoonLineRange->isEnabled(), c.rangeEnabled);
    EXPECT_EQ(page.cbCartoonLines->Checked(), c.shaking);
  }
}

TEST_F(TiledPagesTest, TheSurfacePageEditsTheCurrentSurfaceWithOneUndoStep) {
  Create(KCommand::CreateBox);
  Page(KPageSet::Surface)->Activate();
  QApplication::processEvents();
  KSurfacePage& page = Surface();
  KMaterial* surface = Scene().GetCurrentMaterial();
  ASSERT_NE(surface, nullptr);
  const std::string before = Document();
  const std::size_t steps = UndoCount();

  // Typed values against the control's range.
  Enter(page.edtTransparency, "120");
  EXPECT_EQ(surface->Parameters.Transparency, 100);
  EXPECT_EQ(UndoCount(), steps) << "100 is what it was";
  // A value inside the range and different from the stored 100, so this entry is the one that
  // records a step.
  Enter(page.edtTransparency, "20");
  EXPECT_EQ(surface->Parameters.Transparency, 20);
  EXPECT_EQ(page.edtTransparency->Value(), 20);
  EXPECT_EQ(UndoCount(), steps + 1);
  Execute(KCommand::Undo);
  EXPECT_EQ(Document(), before);
  EXPECT_EQ(page.edtTransparency->Value(), 100);

  // A click on the checked shading button records nothing; another is one
  // step.
  ASSERT_TRUE(page.rbShadingSmooth->Checked());
  Click(page.rbShadingSmooth);
  EXPECT_EQ(UndoCount(), steps);
  // The transparency step has been undone, so the count is back at its starting value, and this
  // click alone brings it to one more.
  Click(page.rbShadingFlat);
  EXPECT_EQ(surface->Parameters.Shading, 2);
  EXPECT_EQ(UndoCount(), steps + 1);
  Screenshot(window->Host().PageAt(KPageSet::Surface), "page_surface");
}

// A change made outside the page (a setter, an undo) shows on it through the
// controls' bindings: the Parameters and Tiling groups of every tiled page,
// and the radio buttons, which a stored value of none of them shows as its
// binding maps it (the box's Skew lines, the surface's Smooth, neither of the
// plane's).
TEST_F(TiledPagesTest, TheBoundControlsFollowTheModelAfterAChangeMadeElsewhere) {
  struct Case {
    KCommand create;
    // Wrapping the call in a function hides the differing page and creator types, so one table can
    // hold all four primitives.
    std::function<void(TiledPagesTest&)> check;
  };
  const Case cases[] = {
      {KCommand::CreateTorus,
       [](TiledPagesTest& t) {
         // The 9 here and the values in the other rows lie within the setters' limits, so the
         // control can be expected to show exactly the number passed in.
         t.ExpectControlsFollow(t.Torus(), t.Torus().edtTorusSides1,
                                &KGeometryResourceTorusCreator::SetSides1, 9);
       }},
      {KCommand::CreateBox,
       [](TiledPagesTest& t) {
         t.ExpectControlsFollow(t.Box(), t.Box().edtBoxSegments,
                                &KGeometryResourceBoxCreator::SetSegments, 3);
       }},
      {KCommand::CreateSphere,
       [](TiledPagesTest& t) {
         t.ExpectControlsFollow(t.Sphere(), t.Sphere().edtSphereSides,
                                &KGeometryResourceSphereCreator::SetSides, 9);
       }},
      {KCommand::CreatePlane,
       [](TiledPagesTest& t) {
         t.ExpectControlsFollow(t.Plane(), t.Plane().edtPlaneSides,
                                &KGeometryResourcePlaneCreator::SetSides, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    Scene().ClearModified();
    // A fresh scene for each case also gives the new object its default state, with tiling off, as
    // the check requires.
    Execute(KCommand::New);
    Create(c.create);
    c.check(*this);
  }

  struct RadioCase {
    KCommand create;
    std::function<void(TiledPagesTest&, int)> store;
    int stored;
    std::function<std::vector<KRadioButton*>(TiledPagesTest&)> radios;
    // Matched by position with the buttons that the radios function returns, so the two lists have
    // to keep the same order.
    std::vector<bool> checked;
  };
  const RadioCase radios[] = {
      {KCommand::CreateBox,
       [](TiledPagesTest& t, int mode) {
         t.Selected<KGeometryResourceBoxCreator>()->SetLinesMode(mode, true);
       },
       5,
       [](TiledPagesTest& t) -> std::vector<KRadioButton*> {
         // The return type is spelled out because a lambda cannot deduce one from a braced list.
         return {t.Box().rbBoxEdgeLines, t.Box().rbBoxGridLines, t.Box().rbBoxSkewLines};
       },
       {false, false, true}},
      {KCommand::CreateBox,
       [](TiledPagesTest& t, int mode) {
         t.Selected<KGeometryResourceBoxCreator>()->SetLinesMode(mode, true);
       },
       1,
       [](TiledPagesTest& t) -> std::vector<KRadioButton*> {
         return {t.Box().rbBoxEdgeLines, t.Box().rbBoxGridLines, t.Box().rbBoxSkewLines};
       },
       {false, true, false}},
      {KCommand::CreatePlane,
       [](TiledPagesTest& t, int mode) {
         t.Selected<KGeometryResourcePlaneCreator>()->SetLinesMode(mode, true);
       },
       2,
       [](TiledPagesTest& t) -> std::vector<KRadioButton*> {
         return {t.Plane().rbOutlineLines, t.Plane().rbGridLines};
       },
       {false, false}},
      {KCommand::CreatePlane,
       [](TiledPagesTest& t, int shading) { t.SurfaceOfSelection()->SetShading(shading, true); },
       7,
       [](TiledPagesTest& t) -> std::vector<KRadioButton*> {
         // The order here is not that of the stored numbers: smooth is 1 and flat is 2, but smooth
         // stands last, so the expected list ends in true for the unknown shading 7.
         return {t.Surface().rbShadingLightingDisabled, t.Surface().rbShadingFlat,
                 t.Surface().rbShadingSmooth};
       },
       {false, false, true}},
  };
  for (const RadioCase& c : radios) {
    SCOPED_TRACE(std::string(CommandName(c.create)) + " " + std::to_string(c.stored));
    Scene().ClearModified();
    Execute(KCommand::New);
    Create(c.create);
    // Works on the selection, so it has to come after Create; the events handled next let the
    // buttons catch up with the stored value.
    c.store(*this, c.stored);
    QApplication::processEvents();
    const std::vector<KRadioButton*> buttons = c.radios(*this);
    // Stops the test before the loop could index past the end of the shorter list.
    ASSERT_EQ(buttons.size(), c.checked.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      EXPECT_EQ(buttons[i]->Checked(), c.checked[i]) << buttons[i]->objectName().toStdString();
    }
  }
}

}  // namespace
