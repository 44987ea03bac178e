// The extrude page in the real main window: the type, the profile editor
// and its point tools, the four profile operations and the reference
// picture.
#include "ui/pages/kextrudepage.h"

#include <gtest/gtest.h>

#include <fstream>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kimage.h"
#include "pagefixture.h"
#include "platform/kprompter.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "ui/controls/controlwindow.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kdownimagebutton.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"
#include "ui/controls/kshapemodeler.h"

namespace {

// Drives the extrude page of the real main window through simulated mouse clicks, typing and
// commands, then checks both the selected extrusion and the controls that show it. The fixture's
// accessors start from the current selection, so an extrusion must be created or selected before
// the profile or the editor's shape is read. Most checks take the undo count or a copy of the
// profile first, act once, and compare afterwards. Events are processed after simulated clicks so
// that the page has caught up before its state is read. A small bitmap writer supplies the picture
// for the reference picture test.
class ExtrudePageTest : public PageTest {
 protected:
  KExtrudePage* ExtrudePage() {
    return window->Host().Pages()->Get<KExtrudePage>(KPageSet::Extrude);
  }
  // Looked up afresh at each call, so a check after Undo, Redo or a new selection reads the object
  // selected now and not a pointer kept from before.
  KGeometryResourceExtrudeCreator* Creator() {
    return Scene().GetSelected<KGeometryResourceExtrudeCreator>();
  }
  // Needs an extrusion to be selected, because the result of Creator() is dereferenced without a
  // check.
  KShape2* Profile() { return Creator()->GetProfile(); }
  // The default type lets a caller that only clicks a control leave out its class, as the test
  // does for "btnScalePoints".
  template <class T = KControl>
  T* Modifier(const char* name) {
    return Control<T>(ExtrudePage()->ModifiersGroup(), name);
  }
  // Picks the combo box's item as the user does: a click opens the list, a
  // click on the item chooses it.
  void Pick(KImageComboBox* combo, int index) {
    QTest::mouseClick(combo, Qt::LeftButton, {}, QPoint(combo->width() / 2, combo->height() / 2));
    QApplication::processEvents();
    // The list opens in a window of its own, so the item can't be clicked until that window is
    // visible. A failed ASSERT here returns from Pick only; the calling test runs on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->Popup()->isVisible(); }, kEventMs));
    ASSERT_TRUE(HasTheKeyboard(combo->Popup()));
    KImageListBox* list = combo->List();
    // Aims at the middle of the row: with rows 20 pixels high, index 1 gives 20 + 10 = 30. This
    // counts from the top of the list, so the list must not be scrolled.
    const int y = index * list->RowHeight() + list->RowHeight() / 2;
    QTest::mouseClick(list, Qt::LeftButton, {}, QPoint(10, y));
    QApplication::processEvents();
  }
  void Click(KControl* control) {
    QTest::mouseClick(control, Qt::LeftButton, {},
                      QPoint(control->width() / 2, control->height() / 2));
    QApplication::processEvents();
  }
  // Copies the profile by value, one inner vector per layer. The selected flag is part of each
  // entry, so comparing two copies also catches an undo that restores the positions but loses the
  // selection.
  std::vector<std::vector<std::pair<KPoint2, bool>>> Points() {
    std::vector<std::vector<std::pair<KPoint2, bool>>> result;
    for (const auto& layer : Profile()->Layers) {
      result.emplace_back();
      for (const KShape2Point& p : layer->Points)
        result.back().emplace_back(p.Position, p.Selected);
    }
    return result;
  }
};

TEST_F(ExtrudePageTest, RadialOnAOneSegmentLinearExtrusionIsOneStepToThreeSegments) {
  Create(KCommand::CreateExtrudeLinear);
  ASSERT_NE(Creator(), nullptr);
  EXPECT_EQ(ShownPage(), Page(KPageSet::Extrude));
  EXPECT_EQ(Page(KPageSet::Extrude)->Title().toStdString(), "Linear extrude");
  ASSERT_EQ(Creator()->GetParameters().Segments, 1);
  auto* type = Control<KImageComboBox>(ExtrudePage()->ParametersGroup(), "cmbExtrudeType");
  auto* height = Control<KFloatSpinEdit>(ExtrudePage()->ParametersGroup(), "edtExtrudeHeight");
  auto* segments = Control<KSpinEdit>(ExtrudePage()->ParametersGroup(), "edtExtrudeSegments");
  EXPECT_EQ(type->ItemIndex(), 0);
  EXPECT_EQ(height->Caption().toStdString(), "Height");

  // The count is the baseline for both picks: choosing the current type must leave it alone, and
  // the real change, which alters type and segments together, may add only one.
  const std::size_t before = UndoCount();
  Pick(type, 0);  // the type it has: no step
  EXPECT_EQ(UndoCount(), before);
  Pick(type, 1);
  EXPECT_EQ(Creator()->GetParameters().Type, 1);
  EXPECT_EQ(Creator()->GetParameters().Segments, 3);
  EXPECT_EQ(UndoCount(), before + 1);
  EXPECT_EQ(segments->Value(), 3);
  EXPECT_EQ(height->Caption().toStdString(), "Radius");
  Execute(KCommand::Undo);
  EXPECT_EQ(Creator()->GetParameters().Type, 0);
  EXPECT_EQ(Creator()->GetParameters().Segments, 1);
  EXPECT_EQ(segments->Value(), 1);
  EXPECT_EQ(type->ItemIndex(), 0);

  // The segments' commit clamps by type.
  Type(segments, "150", Finish::Enter);
  // Enter has already committed the text; leaving the control as well must not alter the result.
  // The radial type was undone above, so 150 is cut to the linear type's limit of 100.
  Leave();
  EXPECT_EQ(Creator()->GetParameters().Segments, 100);
}

TEST_F(ExtrudePageTest, TheProfileButtonsFollowThePointCountsAndEachOperationIsOneStep) {
  Create(KCommand::CreateExtrudeRadial);
  KShapeModeler* modeler = ExtrudePage()->Modeler();
  ASSERT_EQ(modeler->Shape(), Profile());
  auto* changeEnd = Modifier<KButton>("btnChangeEndPoint");
  auto* invert = Modifier<KButton>("btnInvertNormals");
  auto* alignH = Modifier<KButton>("btnAlignPointsH");
  auto* alignV = Modifier<KButton>("btnAlignPointsV");
  // Reads the buttons at each call, in the order change end, invert, align H, align V; the
  // expected lists below use the same order.
  auto enabled = [&] {
    return std::vector<bool>{changeEnd->Enabled(), invert->Enabled(), alignH->Enabled(),
                             alignV->Enabled()};
  };
  EXPECT_EQ(enabled(), std::vector<bool>({false, false, false, false}));
  // Points added with the editor's mouse, in its add mode.
  const KPoint2 points[] = {{-400, -200}, {400, -120}, {200, 240}};
  // The points are in profile coordinates, while a mouse click needs widget pixels, so ToView
  // converts them.
  QTest::mouseClick(modeler, Qt::LeftButton, {},
                    QPoint(modeler->ToView(points[0]).x, modeler->ToView(points[0]).y));
  QApplication::processEvents();
  EXPECT_EQ(Profile()->GetPointCount(), 1);
  EXPECT_EQ(enabled(), std::vector<bool>({false, false, false, false}));
  for (int i = 1; i < 3; ++i) {
    QTest::mouseClick(modeler, Qt::LeftButton, {},
                      QPoint(modeler->ToView(points[i]).x, modeler->ToView(points[i]).y));
  }
  QApplication::processEvents();
  EXPECT_EQ(Profile()->GetPointCount(), 3);
  EXPECT_EQ(enabled(), std::vector<bool>({true, true, false, false}));
  // The rectangle reaches from y -1000 to 0, so it takes the points at y -200 and -120 and leaves
  // the one at 240. With two points selected the align buttons join the other two.
  Profile()->SelectPoints(-1000, -1000, 1000, 0, Shape2SelectReplace);
  QApplication::processEvents();
  EXPECT_EQ(Profile()->GetSelectedPointCount(), 2);
  EXPECT_EQ(enabled(), std::vector<bool>({true, true, true, true}));

  struct Case {
    const char* name;
    KButton* button;
  };
  for (const Case& c : std::vector<Case>{{"change end", changeEnd},
                                         {"invert", invert},
                                         {"align H", alignH},
                                         {"align V", alignV}}) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so that the modified flag seen after the click comes from this
    // operation and not from an earlier one.
    Scene().ClearModified();
    const auto pointsBefore = Points();
    const bool endBefore = Profile()->Flags.EndAtLast;
    const std::size_t before = UndoCount();
    Click(c.button);
    // An operation may move points or only switch which end is last, so a change in either counts.
    EXPECT_TRUE(Points() != pointsBefore || Profile()->Flags.EndAtLast != endBefore);
    EXPECT_TRUE(Scene().IsModified());
    EXPECT_EQ(UndoCount(), before + 1);
    const auto pointsAfter = Points();
    const bool endAfter = Profile()->Flags.EndAtLast;
    Execute(KCommand::Undo);
    EXPECT_EQ(Points(), pointsBefore);
    EXPECT_EQ(Profile()->Flags.EndAtLast, endBefore);
    // The redo is left in place, so the next operation starts from this one's result; that is why
    // the copies are taken anew inside the loop.
    Execute(KCommand::Redo);
    EXPECT_EQ(Points(), pointsAfter);
    EXPECT_EQ(Profile()->Flags.EndAtLast, endAfter);
  }

  // The point tools: one button down, the editor in its mode.
  Execute(KCommand::ExtrudeRotatePoints);
  EXPECT_EQ(modeler->Mode(), KShapeModelerMode::RotatePoints);
  EXPECT_TRUE(Modifier<KDownImageButton>("btnRotatePoints")->Down());
  EXPECT_FALSE(Modifier<KDownImageButton>("btnAddPoints")->Down());
  Click(Modifier("btnScalePoints"));
  EXPECT_EQ(modeler->Mode(), KShapeModelerMode::ScalePoints);
  EXPECT_FALSE(Modifier<KDownImageButton>("btnRotatePoints")->Down());

  // Another object takes the profile away from the editor; deleting the
  // extrusion leaves it with none.
  const unsigned extrusion = Scene().Selection().GetId();
  Create(KCommand::CreateBox);
  EXPECT_EQ(modeler->Shape(), nullptr);
  Select(extrusion);
  EXPECT_EQ(modeler->Shape(), Profile());
  Execute(KCommand::DeleteObject);
  QApplication::processEvents();
  EXPECT_EQ(modeler->Shape(), nullptr);
}

std::string WriteBmp(const std::string& path, int w, int h) {
  // Rows of a BMP are padded to a multiple of four bytes: 30 pixels take 90 bytes, and (90 + 3) /
  // 4 * 4 gives 92.
  const int row = (w * 3 + 3) / 4 * 4;
  std::vector<unsigned char> out(54 + static_cast<size_t>(row) * h, 0x80);
  // BMP header numbers are little-endian, so the lowest byte goes first whatever the machine's own
  // order.
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  // The buffer was filled with grey for the pixels; the header must start from zero, since only
  // its non-zero fields are set below.
  std::fill(out.begin(), out.begin() + 54, 0);
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<std::uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return path;
}

TEST_F(ExtrudePageTest, TheReferencePictureWaitsForShowAndReadsABmp) {
  Create(KCommand::CreateExtrudeRadial);
  KShapeModeler* modeler = ExtrudePage()->Modeler();
  auto* show = Modifier<KCheckBox>("cbShowReferenceBitmap");
  auto* load = Modifier<KButton>("btnLoadReferenceBitmap");
  auto* zoom = Modifier<KFloatSpinEdit>("edtReferenceZoom");
  EXPECT_FALSE(load->Enabled());
  EXPECT_FALSE(zoom->Enabled());
  Click(show);
  EXPECT_TRUE(show->Checked());
  EXPECT_TRUE(load->Enabled());
  EXPECT_TRUE(zoom->Enabled());
  EXPECT_TRUE(modeler->ShowReferenceBitmap());

  const std::string folder = Home() + "/pictures/";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
  // The answer is lined up before the click, because the file is asked for while the click is
  // handled.
  prompter.ChooseFile(WriteBmp(folder + "trace.bmp", 30, 20));
  Click(load);
  ASSERT_EQ(prompter.asked.size(), 1u);
  EXPECT_NE(prompter.asked[0].request.filter.find("BMP images|*.bmp"), std::string::npos);
  EXPECT_EQ(modeler->ReferenceBitmap().size(), QSize(30, 20));
  // The folder is compared with its closing slash, which is why the path above is built with one.
  EXPECT_EQ(window->Host().OpenSaveFolder(), folder);
  Type(zoom, "2", Finish::Enter);
  EXPECT_FLOAT_EQ(modeler->Zoom(), 2.0f);

  // Unchecking hides the picture and keeps it; a cancelled dialog changes
  // nothing.
  Click(show);
  EXPECT_FALSE(modeler->ShowReferenceBitmap());
  EXPECT_FALSE(load->Enabled());
  EXPECT_EQ(modeler->ReferenceBitmap().size(), QSize(30, 20));
  Click(show);
  prompter.CancelFile();
  Click(load);
  EXPECT_EQ(modeler->ReferenceBitmap().size(), QSize(30, 20));
  // The picture and its zoom stay across selections.
  Create(KCommand::CreateBox);
  Create(KCommand::CreateExtrudeLinear);
  EXPECT_EQ(modeler->ReferenceBitmap().size(), QSize(30, 20));
  EXPECT_FLOAT_EQ(modeler->Zoom(), 2.0f);
}

TEST_F(ExtrudePageTest, AProfileWithAHoleOnThePage) {
  Create(KCommand::CreateExtrudeLinear);
  KShape2* profile = Profile();
  // An outer square and, in a second contour, a square hole; closing
  // closes both.
  for (const KPoint2& p :
       {KPoint2(-400, -300), KPoint2(400, -300), KPoint2(400, 300), KPoint2(-400, 300)}) {
    profile->AddPoint(p);
  }
  // Points added from here on go to the new layer. The hole runs round in the opposite direction
  // to the outer square.
  ASSERT_TRUE(profile->AddLayer());
  for (const KPoint2& p :
       {KPoint2(-200, -120), KPoint2(-200, 120), KPoint2(200, 120), KPoint2(200, -120)}) {
    profile->AddPoint(p);
  }
  InstallQuestionHandler();
  // The answer must be ready before the press and release on the hole's first point, which close
  // the profile.
  prompter.Answer(KPrompter::Yes);
  profile->SelectPoint({-200, -120}, 16, Shape2HitPoints, Shape2SelectReplace);
  profile->EndDrag();
  QApplication::processEvents();
  ASSERT_TRUE(profile->Flags.Closed);
  ASSERT_EQ(profile->Layers.size(), 2u);
  const QImage shot = Screenshot(Page(KPageSet::Extrude), "ui_extrude_page");
  EXPECT_FALSE(shot.isNull());
  // The mesh has caps with the hole: more faces than the walls alone.
  const auto* resource = Scene().GetGeometryResource(
      Scene().GetGeometryInstance(Scene().Selection().GetId())->ResourceId);
  int faces = 0;
  for (const auto& surface : resource->Surfaces) faces += surface->GetFaceCount();
  // The two squares have 8 edges, and a wall of one segment takes two triangles per edge, 16 in
  // all; anything above that must come from the caps.
  EXPECT_GT(faces, 8 * 2);
}

}  // namespace
