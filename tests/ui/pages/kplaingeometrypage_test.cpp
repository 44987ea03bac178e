// The plain geometry page of an imported model and the common groups every
// geometry page shares: what the groups show, the surface list, the
// distortion's range enabled only for noise, and a creator whose surface is
// gone.
#include "ui/pages/kplaingeometrypage.h"

#include <gtest/gtest.h>

#include "objects/kgeometryinstance.h"
#include "objects/kmaterial.h"
#include "pagefixture.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kimagelistbox.h"

namespace {

class PlainGeometryPageTest : public PageTest {
 protected:
  KPlainGeometryPage* GeometryPage() {
    return window->Host().Pages()->Get<KPlainGeometryPage>(KPageSet::Geometry);
  }
  KGeometryResourceBaseCreator* CreatorOf(unsigned id) {
    return KPageObjects::Find<KGeometryResourceBaseCreator>(Scene(), id);
  }
  KImageComboBox* Surfaces() {
    return Control<KImageComboBox>(GeometryPage()->Properties(), "cmbMaterials");
  }
  // A pick in a list as the user makes it.
  void Pick(KImageComboBox* combo, int id) {
    combo->SetItemIndexID(id);
    combo->OnChange(combo);
    QApplication::processEvents();
  }
};

TEST_F(PlainGeometryPageTest, AnImportedModelShowsItsCommonGroups) {
  const unsigned model = Import("3ds/polyhedron.3ds");
  ASSERT_NE(model, 0u);
  Select(model);
  ASSERT_EQ(ShownPage(), Page(KPageSet::Geometry));
  EXPECT_EQ(ShownPage()->Title().toStdString(), "Geometry");
  const KGeometryInstance& instance = *Scene().GetGeometryInstance(model);
  KGeometryResourceBaseCreator* creator = CreatorOf(model);
  ASSERT_NE(creator, nullptr);
  KGroupBox* properties = GeometryPage()->Properties();
  EXPECT_EQ(Control<KTextEdit>(properties, "edtObjectName")->Text().toStdString(),
            instance.Parameters.Name);
  EXPECT_EQ(Control<KTextEdit>(properties, "edtGeometryID")->Text(), QString::number(instance.Id));
  EXPECT_TRUE(Control<KTextEdit>(properties, "edtGeometryID")->ReadOnly());
  EXPECT_EQ(Control<KSpinEdit>(properties, "edtSmoothAngle")->Value(),
            creator->GetCommonParameters().SmoothAngle);
  EXPECT_EQ(Surfaces()->ItemIndexID(), creator->GetMaterialId());
  EXPECT_EQ(Surfaces()->List()->GetCount(), static_cast<int>(Scene().Objects().Materials().size()));

  // The same surface again records nothing, another one a step.
  std::size_t steps = UndoCount();
  Pick(Surfaces(), creator->GetMaterialId());
  EXPECT_EQ(UndoCount(), steps);
  const int first = creator->GetMaterialId();
  const unsigned other = Scene().CreateMaterial("Other", nullptr)->Id;
  steps = UndoCount();
  Pick(Surfaces(), static_cast<int>(other));
  EXPECT_EQ(creator->GetMaterialId(), static_cast<int>(other));
  EXPECT_EQ(UndoCount(), steps + 1);
  Execute(KCommand::Undo);
  EXPECT_EQ(creator->GetMaterialId(), first);

  // Distortions: a collapsed strip at first; its range only for noise.
  KGroupBox* distortions = GeometryPage()->Distortions();
  EXPECT_FALSE(distortions->Expanded());
  distortions->SetExpanded(true);
  auto* type = Control<KImageComboBox>(distortions, "cmbDistortionType");
  auto* range = Control<KFloatSpinEdit>(distortions, "edtDistortionMaxRange");
  EXPECT_EQ(type->List()->GetCount(), 2);
  for (int distortion : {1, 0}) {
    SCOPED_TRACE(distortion);
    steps = UndoCount();
    Pick(type, distortion);
    EXPECT_EQ(creator->GetCommonParameters().DistortionType, distortion);
    EXPECT_EQ(UndoCount(), steps + 1);
    EXPECT_EQ(range->isEnabled(), distortion == 1);
  }
}

// The second model's creator names a surface the scene does not have: the
// page shows that model's own distortion and id, the list selects nothing,
// and leaving a field of the page writes nothing into either model.
TEST_F(PlainGeometryPageTest, ACreatorWithoutItsSurfaceStillShowsItsOwnValues) {
  const unsigned first = Import("3ds/polyhedron.3ds");
  const unsigned second = Import("3ds/polyhedron.3ds");
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  CreatorOf(second)->SetDistortionMaxRange(0.3f, true);
  CreatorOf(second)->StoreMaterialId(999999);
  const float firstRange = CreatorOf(first)->GetCommonParameters().DistortionMaxRange;
  ASSERT_NE(firstRange, 0.3f);
  Select(first);
  KGroupBox* distortions = GeometryPage()->Distortions();
  distortions->SetExpanded(true);
  auto* range = Control<KFloatSpinEdit>(distortions, "edtDistortionMaxRange");
  EXPECT_FLOAT_EQ(range->Value(), firstRange);
  Select(second);
  EXPECT_FLOAT_EQ(range->Value(), 0.3f);
  EXPECT_EQ(Surfaces()->ItemIndex(), -1);
  EXPECT_EQ(Control<KTextEdit>(GeometryPage()->Properties(), "edtGeometryID")->Text(),
            QString::number(second));
  // The range is disabled without noise; the smoothing angle is focused and
  // left instead, and the distortion too once noise is on.
  Pick(Control<KImageComboBox>(distortions, "cmbDistortionType"), 1);
  const std::size_t steps = UndoCount();
  Focus(range);
  Leave();
  Focus(Control<KSpinEdit>(GeometryPage()->Properties(), "edtSmoothAngle"));
  Leave();
  EXPECT_EQ(UndoCount(), steps);
  EXPECT_FLOAT_EQ(CreatorOf(second)->GetCommonParameters().DistortionMaxRange, 0.3f);
  EXPECT_FLOAT_EQ(CreatorOf(first)->GetCommonParameters().DistortionMaxRange, firstRange);
}

}  // namespace
