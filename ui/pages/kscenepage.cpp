/*
 * Builds the page that edits the scene's own settings, in three groups of rows, each bound
 * straight to a field of KSceneParameters. An edit goes from the control through its binding into
 * the scene, and a refresh brings the stored values back the same way. Frame size, clip planes and
 * total frames are also shown outside the page, in the host's views and on the timeline page, so
 * they are pushed there separately. Build must succeed before the row callbacks can find their
 * controls, and whatever reads the scene does nothing while there is none.
 */
#include "ui/pages/kscenepage.h"

#include <functional>
#include <utility>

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
#include "ui/pages/kpagehost.h"
#include "ui/pages/ktimelinepage.h"

namespace {

// Three groups of this width take 630 of the container's 700 pixels.
constexpr int GroupWidth = 210;
// Rows start at x = 15, so a caption of 100 ends at 115, the x at which the antialiasing combo box
// is placed. Change them together or the value column no longer lines up.
constexpr int CaptionWidth = 100;
// From x = 15 a check row ends at 200, which leaves 10 pixels inside a group of 210.
constexpr int CheckWidth = 185;

// The field of the settings a row shows and stores.
template <class F>
KPageBinding Setting(F KSceneParameters::*field) {
  return KPageBinding::OfSetting(field);
}

// The top is a fixed position inside the group, so a row inserted between others means moving the
// tops of those below it by hand.
KPageRow IntRow(const char* caption, const char* name, int top, int min, int max, int initial,
                KPageBinding binding) {
  return KPageRow::Int(caption, name)
      .At(15, top)
      .Widths(CaptionWidth, 0)
      .Range(min, max)
      .Initial(initial)
      .Bind(std::move(binding));
}

KPageRow CheckRow(const char* caption, const char* name, int top, KPageBinding binding) {
  return KPageRow::Check(caption, name)
      .At(15, top)
      .Width(CheckWidth)
      .MarkRight()
      .Bind(std::move(binding));
}

// A colour of the settings as 0xRRGGBB.
KPageBinding ColorSetting(KColor KSceneParameters::*field) {
  // OfScene is given only the getter, so the setter has to be assigned afterwards for the row to
  // store anything. The colour travels as one packed integer in both directions.
  KPageBinding binding =
      KPageBinding::OfScene([field](const KSceneParameters& p) { return (p.*field).ToRGB(); });
  // The id is ignored because the subject is the scene itself, not an object in it. Passing commit
  // on unchanged lets a colour being tried out and the finished one share a single undo step.
  binding.set = [field](KScene& scene, unsigned, const KPageValue& value, bool commit) {
    scene.SetSetting(field, value.As<int>(), commit);
  };
  return binding;
}

}  // namespace

// The level is the index of the item in AntialiasingItems, not its id. An id that is not in the
// table falls back to level 0.
int KScenePage::LevelOfItem(int id) {
  for (int level = 0; level < 4; ++level) {
    if (AntialiasingItems[level].id == id) return level;
  }
  return 0;
}

// The inverse of LevelOfItem for levels 0 to 3. The range check keeps a stored level outside the
// table from indexing past it; such a level gives 0.
int KScenePage::ItemOfLevel(int level) {
  return level >= 0 && level < 4 ? AntialiasingItems[level].id : 0;
}

// Stops at the first container or group that cannot be made and returns false, leaving the later
// group pointers unset by this call.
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
  // The list shows the item of the stored level and stores the level of
  // the item picked.
  KPageBinding antialiasing =
      KPageBinding::OfScene([](const KSceneParameters& p) { return ItemOfLevel(p.Antialiasing); });
  antialiasing.set = [](KScene& scene, unsigned, const KPageValue& value, bool commit) {
    scene.SetSetting(&KSceneParameters::Antialiasing, LevelOfItem(value.As<int>()), commit);
  };
  // Capturing the page is enough for the callback to stay valid, since the page owns the rows that
  // hold it. Width and Height share it because the views take both values at once.
  const auto showFrameSize = [this] { ShowFrameSize(); };
  general_ = CreateGroup(container, "General", GroupWidth,
                         {
                             IntRow("Width", "edtSceneWidth", 15, 10, 2000, 640,
                                    Setting(&KSceneParameters::Width).Then(showFrameSize)),
                             IntRow("Height", "edtSceneHeight", 41, 10, 2000, 300,
                                    Setting(&KSceneParameters::Height).Then(showFrameSize)),
                             KPageRow::Combo("Antialiasing", "cmbAntialiasing")
                                 .At(115, 67)
                                 .Width(83)
                                 .Items(items)
                                 .Bind(antialiasing),
                             KPageRow::Color("Ambient color", "colSceneAmbient")
                                 .At(15, 95)
                                 .Widths(CaptionWidth, 0)
                                 .Bind(ColorSetting(&KSceneParameters::AmbientColor)),
                             KPageRow::Color("Background color", "colSceneBackground")
                                 .At(15, 121)
                                 .Widths(CaptionWidth, 0)
                                 .Bind(ColorSetting(&KSceneParameters::BackgroundColor)),
                         },
                         general);
  if (general_ == nullptr) return false;
  advanced_ = CreateGroup(container, "Advanced", GroupWidth,
                          {
                              IntRow("Offset X", "edtSceneOffsetX", 15, 0, 2000, 0,
                                     Setting(&KSceneParameters::OffsetX)),
                              IntRow("Offset Y", "edtSceneOffsetY", 41, 0, 2000, 0,
                                     Setting(&KSceneParameters::OffsetY)),
                              KPageRow::Float("Near Z", "edtSceneNearZ")
                                  .At(15, 67)
                                  .Widths(CaptionWidth, 0)
                                  .Range(0.001, 99999)
                                  .Initial(0.001)
                                  .Bind(Setting(&KSceneParameters::NearZ)),
                              KPageRow::Float("Far Z", "edtSceneFarZ")
                                  .At(15, 93)
                                  .Widths(CaptionWidth, 0)
                                  .Range(1, 99999)
                                  .Initial(50)
                                  .Bind(Setting(&KSceneParameters::FarZ)),
                              CheckRow("Enable resizing", "cbEnableResizing", 119,
                                       Setting(&KSceneParameters::EnableResizing)),
                              CheckRow("Enable mouse events in API", "cbEnableMouseEvents", 143,
                                       Setting(&KSceneParameters::EnableMouseEvents)),
                          });
  if (advanced_ == nullptr) return false;
  // The timeline page shows the total frames too.
  const auto showTotalFrames = [this] {
    // frames_ is read when the callback runs, not when it is created, so the lambda can be written
    // before the group exists. The cast relies on the row of this name being an Int row, and the
    // name must match the one given below. The number comes from the control, not from the scene.
    auto* total = static_cast<KSpinEdit*>(RowControl(frames_, "edtSceneTotalFrames"));
    KTimelinePage::ShowTotalFrames(Page(), total->Value());
  };
  // The limit of six characters fits the largest total, 100000, exactly; raising the range to
  // seven digits means raising MaxLength too.
  frames_ =
      CreateGroup(container, "Frames control", GroupWidth,
                  {
                      IntRow("Frames per second", "edtFramesPerSecond", 15, 1, 60, 24,
                             Setting(&KSceneParameters::FramesPerSecond)),
                      IntRow("Total frames", "edtSceneTotalFrames", 41, 50, 100000, 100,
                             Setting(&KSceneParameters::TotalFrames).Then(showTotalFrames))
                          .MaxLength(6),
                      CheckRow("Play after load", "cbPlayAfterLoad", 67,
                               Setting(&KSceneParameters::PlayAfterLoad)),
                      CheckRow("Loop play", "cbLoopPlay", 91, Setting(&KSceneParameters::LoopPlay)),
                      CheckRow("Play on mouse over", "cbPlayOnMouseOver", 115,
                               Setting(&KSceneParameters::PlayOnMouseOver)),
                  });
  if (frames_ == nullptr) return false;
  // The colours are set only if the row's control really is an image combo box; otherwise the page
  // still builds, without them.
  if (auto* combo = dynamic_cast<KImageComboBox*>(RowControl(general_, "cmbAntialiasing"))) {
    combo->SetBgdColor(0x2F2F2F);
    combo->SetBgdOverColor(0x151515);
    combo->SetFontOverColor(0x02C6FF);
    combo->SetFontPickColor(0x02C6FF);
  }
  // Runs last, when all three groups exist and have grown to fit their rows, so they are placed by
  // their final sizes.
  container->ArrangeControls();
  return true;
}

// Reads the stored size, not the edits, so the setting must already be in the scene when this
// runs.
void KScenePage::ShowFrameSize() {
  const KScene* scene = Scene();
  if (scene == nullptr) return;
  for (KGLViewport* view : Host().Views()) {
    view->SetFrameSize(scene->GetParameters().Width, scene->GetParameters().Height);
  }
}

// The Near Z and Far Z rows carry no callback of their own, so the views receive these values
// through Refresh.
void KScenePage::ShowClipPlanes() {
  const KScene* scene = Scene();
  if (scene == nullptr) return;
  for (KGLViewport* view : Host().Views()) {
    view->SetClipPlanes(scene->GetParameters().NearZ, scene->GetParameters().FarZ);
  }
}

// Without a scene the controls keep what they last showed. The steps after RefreshBindings are
// called directly because change handlers return at once during a refresh, so writing the edits
// does not update the timeline page or the views.
void KScenePage::Refresh() {
  const KScene* scene = Scene();
  if (scene == nullptr) return;
  RefreshBindings();
  // The timeline page's frame edits follow the total frames; the views show
  // the frame size and the clip planes.
  KTimelinePage::ShowTotalFrames(Page(), scene->GetParameters().TotalFrames);
  ShowFrameSize();
  ShowClipPlanes();
}
