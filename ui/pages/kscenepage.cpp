#include "ui/pages/kscenepage.h"

#include <functional>

#include "mesh/kglviewport.h"
#include "scene/kscene.h"
#include "ui/controls/kcheckbox.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kpage.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/ktimelinepage.h"

namespace {

constexpr int GroupWidth = 210;
constexpr int CaptionWidth = 100;
constexpr int CheckWidth = 185;

KPageRow IntRow(const char* caption, const char* name, int top, int min, int max, int initial) {
  return KPageRow::Int(caption, name)
      .At(15, top)
      .Widths(CaptionWidth, 0)
      .Range(min, max)
      .Initial(initial);
}

KPageRow CheckRow(const char* caption, const char* name, int top) {
  return KPageRow::Check(caption, name).At(15, top).Width(CheckWidth).MarkRight();
}

}  // namespace

int KScenePage::LevelOfItem(int id) {
  for (int level = 0; level < 4; ++level) {
    if (AntialiasingItems[level].id == id) return level;
  }
  return 0;
}

int KScenePage::ItemOfLevel(int level) {
  return level >= 0 && level < 4 ? AntialiasingItems[level].id : 0;
}

bool KScenePage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(700);
  if (container == nullptr) return false;
  container->SetAlign(KAlign::Left);
  container->SetWidth(700);

  GroupLayout general;
  general.labelLeft = 40;
  general.labelWidth = 70;
  general.valueLeft = 115;
  std::vector<std::pair<int, const char*>> items;
  for (const Antialiasing& item : AntialiasingItems) items.emplace_back(item.id, item.caption);
  general_ = CreateGroup(
      container, "General", GroupWidth,
      {
          IntRow("Width", "edtSceneWidth", 15, 10, 2000, 640),
          IntRow("Height", "edtSceneHeight", 41, 10, 2000, 300),
          KPageRow::Combo("Antialiasing", "cmbAntialiasing").At(115, 67).Width(83).Items(items),
          KPageRow::Color("Ambient color", "colSceneAmbient").At(15, 95).Widths(CaptionWidth, 0),
          KPageRow::Color("Background color", "colSceneBackground")
              .At(15, 121)
              .Widths(CaptionWidth, 0),
      },
      general);
  if (general_ == nullptr) return false;
  advanced_ = CreateGroup(container, "Advanced", GroupWidth,
                          {
                              IntRow("Offset X", "edtSceneOffsetX", 15, 0, 2000, 0),
                              IntRow("Offset Y", "edtSceneOffsetY", 41, 0, 2000, 0),
                              KPageRow::Float("Near Z", "edtSceneNearZ")
                                  .At(15, 67)
                                  .Widths(CaptionWidth, 0)
                                  .Range(0.001, 99999)
                                  .Initial(0.001),
                              KPageRow::Float("Far Z", "edtSceneFarZ")
                                  .At(15, 93)
                                  .Widths(CaptionWidth, 0)
                                  .Range(1, 99999)
                                  .Initial(50),
                              CheckRow("Enable resizing", "cbEnableResizing", 119),
                              CheckRow("Enable mouse events in API", "cbEnableMouseEvents", 143),
                          });
  if (advanced_ == nullptr) return false;
  frames_ = CreateGroup(
      container, "Frames control", GroupWidth,
      {
          IntRow("Frames per second", "edtFramesPerSecond", 15, 1, 60, 24),
          IntRow("Total frames", "edtSceneTotalFrames", 41, 50, 100000, 100).MaxLength(6),
          CheckRow("Play after load", "cbPlayAfterLoad", 67),
          CheckRow("Loop play", "cbLoopPlay", 91),
          CheckRow("Play on mouse over", "cbPlayOnMouseOver", 115),
      });
  if (frames_ == nullptr) return false;
  if (auto* combo = dynamic_cast<KImageComboBox*>(RowControl(general_, "cmbAntialiasing"))) {
    combo->SetBgdColor(0x2F2F2F);
    combo->SetBgdOverColor(0x151515);
    combo->SetFontOverColor(0x02C6FF);
    combo->SetFontPickColor(0x02C6FF);
  }
  container->ArrangeControls();
  Wire();
  return true;
}

void KScenePage::Wire() {
  // Every handler: nothing without a scene or while the window updates.
  auto run = [this](const std::function<void(KScene&)>& edit) {
    KScene* scene = Scene();
    if (scene == nullptr || Host().Updating()) return;
    edit(*scene);
  };
  auto wireInt = [&](KGroupBox* group, const char* name, int KSceneParameters::*setter,
                     std::function<void()> after) {
    auto* edit = static_cast<KSpinEdit*>(RowControl(group, name));
    auto apply = [run, edit, setter, after](bool commit) {
      run([&](KScene& scene) {
        scene.SetSetting(setter, edit->Value(), commit);
        if (after) after();
      });
    };
    edit->OnChange = [apply](KControl*) { apply(false); };
    edit->OnExit = [apply](KControl*) { apply(true); };
  };
  auto wireFloat = [&](const char* name, float KSceneParameters::*setter) {
    auto* edit = static_cast<KFloatSpinEdit*>(RowControl(advanced_, name));
    auto apply = [run, edit, setter](bool commit) {
      run([&](KScene& scene) { scene.SetSetting(setter, edit->Value(), commit); });
    };
    edit->OnChange = [apply](KControl*) { apply(false); };
    edit->OnExit = [apply](KControl*) { apply(true); };
  };
  auto wireColor = [&](const char* name, KColor KSceneParameters::*setter) {
    auto* edit = static_cast<KColorEdit*>(RowControl(general_, name));
    auto apply = [run, edit, setter](bool commit) {
      run([&](KScene& scene) { scene.SetSetting(setter, edit->Value(), commit); });
    };
    edit->OnChange = [apply](KControl*) { apply(false); };
    edit->OnExit = [apply](KControl*) { apply(true); };
  };
  auto wireCheck = [&](KGroupBox* group, const char* name, bool KSceneParameters::*setter) {
    auto* box = static_cast<KCheckBox*>(RowControl(group, name));
    auto apply = [run, box, setter](bool commit) {
      run([&](KScene& scene) { scene.SetSetting(setter, box->Checked(), commit); });
    };
    box->OnClick = [apply](KControl*) { apply(false); };
    box->OnExit = [apply](KControl*) { apply(true); };
  };

  wireInt(general_, "edtSceneWidth", &KSceneParameters::Width, [this] { ShowFrameSize(); });
  wireInt(general_, "edtSceneHeight", &KSceneParameters::Height, [this] { ShowFrameSize(); });
  auto* combo = static_cast<KImageComboBox*>(RowControl(general_, "cmbAntialiasing"));
  combo->OnChange = [run, combo](KControl*) {
    run([&](KScene& scene) {
      scene.SetSetting(&KSceneParameters::Antialiasing, LevelOfItem(combo->ItemIndexID()), true);
    });
  };
  wireColor("colSceneAmbient", &KSceneParameters::AmbientColor);
  wireColor("colSceneBackground", &KSceneParameters::BackgroundColor);
  wireInt(advanced_, "edtSceneOffsetX", &KSceneParameters::OffsetX, nullptr);
  wireInt(advanced_, "edtSceneOffsetY", &KSceneParameters::OffsetY, nullptr);
  wireFloat("edtSceneNearZ", &KSceneParameters::NearZ);
  wireFloat("edtSceneFarZ", &KSceneParameters::FarZ);
  wireCheck(advanced_, "cbEnableResizing", &KSceneParameters::EnableResizing);
  wireCheck(advanced_, "cbEnableMouseEvents", &KSceneParameters::EnableMouseEvents);
  wireInt(frames_, "edtFramesPerSecond", &KSceneParameters::FramesPerSecond, nullptr);
  auto* total = static_cast<KSpinEdit*>(RowControl(frames_, "edtSceneTotalFrames"));
  wireInt(frames_, "edtSceneTotalFrames", &KSceneParameters::TotalFrames,
          [this, total] { KTimelinePage::ShowTotalFrames(Page(), total->Value()); });
  wireCheck(frames_, "cbPlayAfterLoad", &KSceneParameters::PlayAfterLoad);
  wireCheck(frames_, "cbLoopPlay", &KSceneParameters::LoopPlay);
  wireCheck(frames_, "cbPlayOnMouseOver", &KSceneParameters::PlayOnMouseOver);
}

void KScenePage::ShowFrameSize() {
  const KScene* scene = Scene();
  if (scene == nullptr) return;
  for (KGLViewport* view : Host().Views()) {
    view->SetFrameSize(scene->GetParameters().Width, scene->GetParameters().Height);
  }
}

void KScenePage::ShowClipPlanes() {
  const KScene* scene = Scene();
  if (scene == nullptr) return;
  for (KGLViewport* view : Host().Views()) {
    view->SetClipPlanes(scene->GetParameters().NearZ, scene->GetParameters().FarZ);
  }
}

void KScenePage::Refresh() {
  const KScene* scene = Scene();
  if (scene == nullptr) return;
  const KSceneParameters& p = scene->GetParameters();
  KPageControls::SetIntValueByName(general_, "edtSceneWidth", p.Width);
  KPageControls::SetIntValueByName(general_, "edtSceneHeight", p.Height);
  KPageControls::SetIntValueByName(frames_, "edtFramesPerSecond", p.FramesPerSecond);
  KTimelinePage::ShowTotalFrames(Page(), p.TotalFrames);
  KPageControls::SetIntValueByName(advanced_, "edtSceneOffsetX", p.OffsetX);
  KPageControls::SetIntValueByName(advanced_, "edtSceneOffsetY", p.OffsetY);
  KPageControls::SetFloatValueByName(advanced_, "edtSceneNearZ", p.NearZ);
  KPageControls::SetFloatValueByName(advanced_, "edtSceneFarZ", p.FarZ);
  KPageControls::SetComboItemByName(general_, "cmbAntialiasing", ItemOfLevel(p.Antialiasing));
  ShowFrameSize();
  KPageControls::SetCheckedByName(frames_, "cbPlayAfterLoad", p.PlayAfterLoad);
  KPageControls::SetCheckedByName(frames_, "cbLoopPlay", p.LoopPlay);
  KPageControls::SetCheckedByName(frames_, "cbPlayOnMouseOver", p.PlayOnMouseOver);
  KPageControls::SetCheckedByName(advanced_, "cbEnableResizing", p.EnableResizing);
  KPageControls::SetCheckedByName(advanced_, "cbEnableMouseEvents", p.EnableMouseEvents);
  KPageControls::SetColorValueByName(general_, "colSceneBackground", p.BackgroundColor.ToRGB());
  KPageControls::SetColorValueByName(general_, "colSceneAmbient", p.AmbientColor.ToRGB());
  ShowClipPlanes();
}
