/*
 * Builds the "Events" group of a geometry page and the four pop-ups behind its two property
 * buttons, and writes what the user picks there to the selected instance. A page gets its own
 * group, while the pop-ups and their handlers live once per window in a KEventsGroup that Of finds
 * or makes. The handlers ask editable_ for the instance when they run and get null while the host
 * is updating. A property button fills its pop-up from the instance and then calls Open, which
 * notes the instance's id; Closed uses that id to end a change still pending.
 */
#include "ui/pages/keventsgroup.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <memory>
#include <string>

#include "core/klog.h"
#include "objects/kcamera.h"
#include "objects/kgeometryinstance.h"
#include "platform/kunicodetext.h"
#include "scene/kscene.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/kcoloredit.h"
#include "ui/controls/keasingpreview.h"
#include "ui/controls/kfloatspinedit.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/khintwindow.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/kinneredit.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kspinedit.h"
#include "ui/pages/kmouseeventchoices.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpagehost.h"
#include "ui/pages/kpropertypage.h"

namespace {

using Choices = KMouseEventChoices;

constexpr std::uint32_t HighlightColor = 0x00C0FF;
constexpr std::uint32_t EditBackground = 0x2F2F2F;

// Keeps the window's pop-ups' handlers: a child of the window made after the
// pop-ups, so that it goes after them.
class KEventsGroupHolder : public QObject {
 public:
  // Takes over the events object. The QObject parent deletes the holder with the window, and the
  // holder then deletes the events object, so neither needs freeing by hand.
  KEventsGroupHolder(QObject* window, std::unique_ptr<KEventsGroup> events)
      : QObject(window), events_(std::move(events)) {}
  KEventsGroup& Events() { return *events_; }

 private:
  std::unique_ptr<KEventsGroup> events_;
};

}  // namespace

// Gives the window's shared object, making it on the first call. Later calls find its holder among
// the window's direct children, so pages in one window use the same pop-ups. The two lambdas keep
// a reference to the host of that first call, so that host has to outlive the object's use of
// them.
KEventsGroup& KEventsGroup::Of(KPageHost& host) {
  QWidget* window = host.Window();
  for (QObject* child : window->children()) {
    // The holder class carries no Q_OBJECT macro, so qobject_cast cannot pick it out; dynamic_cast
    // goes by the C++ type instead.
    if (auto* holder = dynamic_cast<KEventsGroupHolder*>(child)) {
      return holder->Events();
    }
  }
  auto events = std::make_unique<KEventsGroup>(
      window,
      [&host]() -> KGeometryInstance* {
        KScene* scene = host.Scene();
        // Null while the host is updating: a handler that runs during a refresh then finds no
        // instance and writes nothing back.
        return scene != nullptr && !host.Updating() ? scene->GetSelected<KGeometryInstance>()
                                                    : nullptr;
      },
      [&host]() -> const KScene* { return host.Scene(); });
  // Set before the attempt, so that the Create call that follows neither makes a second set of
  // pop-ups nor retries a failed one.
  events->popupsMade_ = true;
  // A failure is logged and the object is kept, so the page still gets its group and combos.
  if (!events->CreatePopups()) {
    WriteErrorLog("KEventsGroup::Of The event pop-ups cannot be made");
  }
  auto* holder = new KEventsGroupHolder(window, std::move(events));
  return holder->Events();
}

KGroupBox* KEventsGroup::Create(KPropertyPage& page, KGroupBoxContainer* container) {
  return Of(page.Host()).Create(container);
}

// Needs no shared object, and so no page: all it touches is reached through the group.
void KEventsGroup::Refresh(KPropertyPage&, const KGeometryInstance* instance, KGroupBox* group) {
  Refresh(instance, group);
}

// Makes no controls yet; Of or the first Create does that. The editable source is called without a
// test for emptiness, so it must be a callable function, while an empty scene source is allowed
// for.
KEventsGroup::KEventsGroup(QWidget* window, EditableInstance editable, SceneSource scene)
    : window_(window), editable_(std::move(editable)), scene_(std::move(scene)) {}

// Builds one page's copy of the group: two rows of caption, combo and property button, whose
// handlers all lead to this shared object. The copy's controls are not kept in members, since
// there may be several copies; Refresh finds them again by the object names given here.
KGroupBox* KEventsGroup::Create(KGroupBoxContainer* container) {
  if (!popupsMade_) {
    popupsMade_ = true;
    if (!CreatePopups()) {
      WriteErrorLog("KEventsGroup::Create The event pop-ups cannot be made");
    }
  }
  auto* group = new KGroupBox(container);
  group->SetCaption("Events");
  // The captions' column grows, and the group with it, where the program's
  // font needs more than its 60 pixels.
  const int captionWidth = std::max({60, group->fontMetrics().horizontalAdvance("Mouse click") + 2,
                                     group->fontMetrics().horizontalAdvance("Mouse over") + 2});
  // Both the value column and the group move by what the captions need beyond 60. With a widest
  // caption of 70 pixels captionWidth is 72, the combos start at 89 and the group is 232 wide,
  // which leaves the same 13 pixels to the right of a combo as at the default 77 and 220.
  const int valueLeft = 77 + captionWidth - 60;
  group->SetBounds(group->Left(), group->Top(), 220 + captionWidth - 60, group->Height());

  // Lays out one row and returns the top for the next. It captures locals by reference and so may
  // run only inside Create; the handlers it stores outlive the call and take their own copies of
  // set and open.
  auto addRow = [&](int top, const char* caption, const char* comboName, const char* buttonName,
                    std::span<const KMouseEventChoices::Item> items,
                    std::function<void(KGeometryInstance*, int)> set,
                    std::function<void(KControl*)> open) {
    auto* label = KPageControls::MakeLabel(group, caption, QString(), 15, top + 6, captionWidth);
    label->SetAlignment(KLabel::Alignment::Left);
    KImageComboBox* combo = KPageControls::MakeCombo(group, comboName, valueLeft, top, 130, items);
    combo->OnChange = [this, set](KControl* sender) {
      auto* box = dynamic_cast<KImageComboBox*>(sender);
      // Asked for at the time of the change, not at building, because the selection moves on while
      // the group stays.
      KGeometryInstance* instance = editable_();
      if (box != nullptr && instance != nullptr) {
        set(instance, box->ItemIndexID());
      }
    };
    auto* button = new KButton(group);
    button->setObjectName(buttonName);
    button->SetCaption("Event properties");
    button->SetBounds(valueLeft, KPageControls::Bottom(combo) + 4, 130, button->Height());
    // Stays disabled until Refresh has seen an event that has properties to edit.
    button->SetEnabled(false);
    button->OnClick = std::move(open);
    return KPageControls::Bottom(button) + 4;
  };
  const int next = addRow(
      15, "Mouse click", "cmbMouseClickEvent", "edtMouseClickEventEdit", Choices::ClickEvents(),
      [](KGeometryInstance* instance, int id) { instance->SetMouseClickEvent(id, true); },
      [this](KControl* sender) { MouseClickEventPropertiesClick(sender); });
  addRow(
      next, "Mouse over", "cmbMouseOverEvent", "edtMouseOverEventEdit", Choices::MouseOverEvents(),
      [](KGeometryInstance* instance, int id) { instance->SetMouseOverEvent(id, true); },
      [this](KControl* sender) { MouseOverEventPropertiesClick(sender); });
  group->SetExpanded(false);
  return group;
}

// Shows the instance's two events in a page's group and enables a button where the chosen event
// has properties. Controls are looked up by the names Create gave them, so a renamed control would
// silently stop being refreshed.
void KEventsGroup::Refresh(const KGeometryInstance* instance, KGroupBox* group) {
  if (instance == nullptr || group == nullptr) {
    return;
  }
  auto* click = KPageControls::Owned<KImageComboBox>(group, "cmbMouseClickEvent");
  auto* over = KPageControls::Owned<KImageComboBox>(group, "cmbMouseOverEvent");
  auto* clickButton = KPageControls::Owned<KButton>(group, "edtMouseClickEventEdit");
  auto* overButton = KPageControls::Owned<KButton>(group, "edtMouseOverEventEdit");
  if (click != nullptr) {
    click->SetItemIndexID(instance->Parameters.MouseClickEvent);
    if (clickButton != nullptr) {
      // Asks the combo, which has just been given the instance's event, so the button agrees with
      // what the list shows.
      clickButton->SetEnabled(Choices::ClickHasProperties(click->ItemIndexID()));
    }
  }
  if (over != nullptr) {
    over->SetItemIndexID(instance->Parameters.MouseOverEvent);
    if (overButton != nullptr) {
      overButton->SetEnabled(Choices::MouseOverHasProperties(over->ItemIndexID()));
    }
  }
}

// Makes the pop-ups for the link, the photo target, the colours and the transform, with handlers
// that write to whichever instance is editable when they run. The values set here are starting
// ones; the two properties-click methods load the instance's own before a pop-up is shown.
bool KEventsGroup::CreatePopups() {
  // The link.
  hintLinkEvent = KPageControls::MakePopup(window_, "hintLinkEvent", 325, 100);
  KGroupBox* link = KPageControls::MakeFrame(hintLinkEvent, "Mouse click event - navigate to URL",
                                             10, 10, 300, 75);
  KPageControls::MakeLabel(link, "URL", QString(), 15, 20, 60);
  edtLinkURL = new KInnerEdit(link);
  edtLinkURL->setObjectName("edtLinkURL");
  edtLinkURL->setGeometry(79, 20, 210, 16);
  edtLinkURL->SetColors(HighlightColor, EditBackground);
  QFont bold = edtLinkURL->font();
  bold.setBold(true);
  edtLinkURL->setFont(bold);
  // The commit flag separates typing from finishing: a change in the text passes false, leaving
  // the edit passes true. If the pop-up is hidden with a change still pending, Closed ends it.
  auto linkURL = [this](bool commit) {
    if (KGeometryInstance* instance = editable_()) {
      instance->SetLinkURL(KUnicodeText::FromQString(edtLinkURL->text()), commit);
    }
  };
  edtLinkURL->OnChange = [linkURL] { linkURL(false); };
  edtLinkURL->OnExit = [linkURL] { linkURL(true); };
  cmbLinkTarget =
      KPageControls::MakeCombo(link, "cmbLinkTarget", 79, 20 + 16 + 6, 70, Choices::LinkTargets());
  KPageControls::MakeLabel(link, "Window", QString(), 15, cmbLinkTarget->Top() + 6, 60);
  cmbLinkTarget->OnChange = [this](KControl*) {
    if (KGeometryInstance* instance = editable_()) {
      instance->SetLinkTarget(cmbLinkTarget->ItemIndexID(), true);
    }
  };

  // The photo target.
  hintPhotoTargetEvent = KPageControls::MakePopup(window_, "hintPhotoTargetEvent", 265, 110);
  KGroupBox* photo =
      KPageControls::MakeFrame(hintPhotoTargetEvent, "Mouse click event", 10, 10, 240, 80);
  KPageControls::MakeLabel(photo, "Target", QString(), 15, 25, 67);
  // Starts empty because the cameras depend on the scene; MouseClickEventPropertiesClick fills the
  // list at each opening.
  cmbPhotoTargetCamera = KPageControls::MakeCombo(photo, "cmbPhotoTargetCamera", 85, 20, 145, {});
  cmbPhotoTargetCamera->OnChange = [this](KControl*) {
    if (KGeometryInstance* instance = editable_()) {
      // The item's id is the camera's id, and 0, the id of "None", is stored as no camera.
      instance->SetMouseClickCamera(static_cast<unsigned>(cmbPhotoTargetCamera->ItemIndexID()),
                                    true);
    }
  };
  edtClickTransition = KPageControls::MakeInt(photo, "Transition", "edtClickTransition", 15,
                                              KPageControls::Bottom(cmbPhotoTargetCamera) + 6,
                                              {.min = 1, .max = 200});
  auto clickTransition = [this](bool commit) {
    if (KGeometryInstance* instance = editable_()) {
      instance->SetMouseClickTransition(static_cast<unsigned>(edtClickTransition->Value()), commit);
    }
  };
  edtClickTransition->OnChange = [clickTransition](KControl*) { clickTransition(false); };
  edtClickTransition->OnExit = [clickTransition](KControl*) { clickTransition(true); };

  // Shared by the colour and the transform pop-ups, which both edit the one mouse-over transition
  // of the instance. The edit is passed in, since each pop-up has its own.
  auto overTransition = [this](KSpinEdit* edit, bool commit) {
    if (KGeometryInstance* instance = editable_()) {
      instance->SetMouseOverTransition(static_cast<unsigned>(edit->Value()), commit);
    }
  };

  // The fill and lines colours.
  hintColorEvent = KPageControls::MakePopup(window_, "hintColorEvent", 215, 335);
  KGroupBox* color = KPageControls::MakeFrame(hintColorEvent, "Mouse over event", 10, 10, 190, 80);
  colMouseOverColor = new KColorEdit(color);
  colMouseOverColor->setObjectName("colMouseOverColor");
  colMouseOverColor->SetCaption("Color #");
  colMouseOverColor->SetCaptionWith(70);
  colMouseOverColor->SetBounds(15, 20, colMouseOverColor->Width(), colMouseOverColor->Height());
  colMouseOverColor->OnChange = [this](KControl*) { MouseOverColorChange(false); };
  colMouseOverColor->OnExit = [this](KControl*) { MouseOverColorChange(true); };
  edtColorTransition =
      KPageControls::MakeInt(color, "Transition", "edtColorTransition", 15,
                             KPageControls::Bottom(colMouseOverColor) + 6, {.min = 1, .max = 100});
  edtColorTransition->OnChange = [this, overTransition](KControl*) {
    overTransition(edtColorTransition, false);
  };
  edtColorTransition->OnExit = [this, overTransition](KControl*) {
    overTransition(edtColorTransition, true);
  };
  static const char* const ColorCaptions[3] = {"Parameter ", "Add. param. 1", "Add. param. 2"};
  // The tween frame starts where the first frame ends, at 10 + 80 = 90. It is 230 high and so ends
  // at 320, which leaves 15 pixels of the pop-up's 335. The transform pop-up follows the same sum:
  // 10 + 140 = 150, then 380 of 395.
  if (!CreateTweenGroup(hintColorEvent, 90, ColorCaptions, "Color", colorTween)) {
    return false;
  }
  colorTween.group->setObjectName("gbColorTween");

  // Move, rotate and scale.
  hintTransformEvent = KPageControls::MakePopup(window_, "hintTransformEvent", 215, 395);
  KGroupBox* transform =
      KPageControls::MakeFrame(hintTransformEvent, "Mouse over event", 10, 10, 190, 140);
  static const char* const Axes[3][2] = {
      {"edtMouseOverX", "X"}, {"edtMouseOverY", "Y"}, {"edtMouseOverZ", "Z"}};
  int top = 20;
  for (int i = 0; i < 3; ++i) {
    KFloatSpinEdit* edit =
        KPageControls::MakeFloat(transform, Axes[i][1], Axes[i][0], 15, top, {.captionWidth = 70});
    // A starting range; each opening of the pop-up sets the minimum again to suit the event being
    // edited.
    edit->SetMinValue(Choices::PointMin);
    edit->SetMaxValue(Choices::PointMax);
    edit->OnChange = [this](KControl*) { MouseOverPointChange(false); };
    edit->OnExit = [this](KControl*) { MouseOverPointChange(true); };
    edtMouseOverXYZ[i] = edit;
    top = KPageControls::Bottom(edit) + 6;
  }
  edtTransformTransition = KPageControls::MakeInt(transform, "Transition", "edtTransformTransition",
                                                  15, top, {.min = 1, .max = 100});
  edtTransformTransition->OnChange = [this, overTransition](KControl*) {
    overTransition(edtTransformTransition, false);
  };
  edtTransformTransition->OnExit = [this, overTransition](KControl*) {
    overTransition(edtTransformTransition, true);
  };
  static const char* const TransformCaptions[3] = {"Parameter ", "Add. param. 1 ",
                                                   "Add. param. 2 "};
  if (!CreateTweenGroup(hintTransformEvent, 150, TransformCaptions, "Transform", transformTween)) {
    return false;
  }
  transformTween.group->setObjectName("gbTransformTween");
  return true;
}

// Builds the tween frame used by two pop-ups: the tween list, three parameter edits and the
// curve's picture. The handlers keep a reference to the TweenGroup passed in, so it must be a
// member that lives as long as the controls, not a local.
bool KEventsGroup::CreateTweenGroup(KHintWindow* window, int top, const char* const captions[3],
                                    const char* prefix, TweenGroup& tween) {
  const std::string name(prefix);
  tween.group = KPageControls::MakeFrame(window, "Tween", 10, top, 190, 230);
  tween.tween = KPageControls::MakeCombo(tween.group, ("cmb" + name + "Tween").c_str(), 65, 20, 105,
                                         Choices::Tweens());
  tween.tween->OnChange = [this, &tween](KControl*) { TweenChange(tween); };
  static const char* const Suffixes[3] = {"", "1", "2"};
  for (int i = 0; i < 3; ++i) {
    // The prefix and suffix keep the names apart: "Color" gives edtColorTweenParameter,
    // edtColorTweenParameter1 and edtColorTweenParameter2.
    const std::string editName = "edt" + name + "TweenParameter" + Suffixes[i];
    // The caption column follows the text within 75 to 84 pixels: a caption of 60 pixels asks for
    // 64 and gets 75, one of 78 gets 82, and one of 100 asks for 104 and gets 84.
    KFloatSpinEdit* edit = KPageControls::MakeFloat(
        tween.group, captions[i], editName.c_str(), 10, 50 + 30 * i,
        {.captionWidth =
             std::clamp(tween.group->fontMetrics().horizontalAdvance(captions[i]) + 4, 75, 84)});
    edit->SetMinValue(-1);
    edit->SetMaxValue(1);
    edit->SetValue(1);
    edit->SetEnabled(false);
    edit->OnChange = [this, &tween, i](KControl*) { TweenParameterChange(tween, i, false); };
    edit->OnExit = [this, &tween, i](KControl*) { TweenParameterChange(tween, i, true); };
    tween.parameters[i] = edit;
  }
  tween.curve = new KEasingPreview(tween.group);
  tween.curve->setObjectName(("img" + name + "TweenCurve").c_str());
  tween.curve->SetBounds(20, 140, 150, 80);
  // Comes last because it reads the list and all three edits and writes to the curve, which must
  // exist by then.
  DrawTweenCurve(tween);
  return true;
}

// Fits the three edits to a tween: range, value and whether the parameter counts at all. Opening a
// pop-up passes pickTween as true to load the instance's tween into the list; TweenChange passes
// false, as the user has just picked in that list.
void KEventsGroup::ConfigureTween(const KGeometryInstance& instance, TweenGroup& tween,
                                  bool pickTween) {
  const KGeometryInstanceParameters& p = instance.Parameters;
  if (pickTween) {
    tween.tween->SetItemIndexID(p.TweenType);
  }
  const int kind = tween.tween->ItemIndexID();
  const auto ranges = Choices::TweenRanges(kind);
  const float values[3] = {p.TweenParameter, p.TweenParameter1, p.TweenParameter2};
  // Writing a bound or a value from code raises no OnChange, so nothing here
  // reaches the instance.
  for (int i = 0; i < 3; ++i) {
    KFloatSpinEdit* edit = tween.parameters[i];
    // The bounds go in before the value, so that the value meets the new tween's range and not the
    // one left from the last tween.
    edit->SetMinValue(ranges[i].min);
    edit->SetMaxValue(ranges[i].max);
    edit->SetValue(values[i]);
    edit->SetEnabled(ranges[i].enabled);
  }
  DrawTweenCurve(tween);
}

// Draws from the controls and not from an instance, so it also works while the pop-ups are being
// built and nothing is selected.
void KEventsGroup::DrawTweenCurve(TweenGroup& tween) {
  tween.curve->SetCurve(tween.tween->ItemIndexID(), tween.parameters[0]->Value(),
                        tween.parameters[1]->Value(), tween.parameters[2]->Value());
}

// Stores the tween first and then sets up the edits, so that they show the parameters as the
// instance holds them after SetTween.
void KEventsGroup::TweenChange(TweenGroup& tween) {
  KGeometryInstance* instance = editable_();
  if (instance == nullptr) {
    return;
  }
  instance->SetTween(tween.tween->ItemIndexID(), true);
  ConfigureTween(*instance, tween, false);
}

void KEventsGroup::TweenParameterChange(TweenGroup& tween, int index, bool commit) {
  if (KGeometryInstance* instance = editable_()) {
    const float value = tween.parameters[index]->Value();
    switch (index) {
      case 0:
        instance->SetTweenParameter(value, commit);
        break;
      case 1:
        instance->SetTweenParameter1(value, commit);
        break;
      default:
        instance->SetTweenParameter2(value, commit);
        break;
    }
  }
  // Runs even with no instance to write to, which keeps the picture in step with the edits.
  DrawTweenCurve(tween);
}

// Writes the three coordinates together, since the setters take a whole point, even if one edit
// changed. The instance's present event decides whether they are a move, a rotation or a scale;
// with another event nothing is written.
void KEventsGroup::MouseOverPointChange(bool commit) {
  KGeometryInstance* instance = editable_();
  if (instance == nullptr) {
    return;
  }
  const float x = edtMouseOverXYZ[0]->Value();
  const float y = edtMouseOverXYZ[1]->Value();
  const float z = edtMouseOverXYZ[2]->Value();
  switch (instance->Parameters.MouseOverEvent) {
    case Choices::OverMove:
      instance->SetMouseOverMove(x, y, z, commit);
      break;
    case Choices::OverRotate:
      instance->SetMouseOverRotate(x, y, z, commit);
      break;
    case Choices::OverScale:
      instance->SetMouseOverScale(x, y, z, commit);
      break;
    default:
      break;
  }
}

void KEventsGroup::MouseOverColorChange(bool commit) {
  KGeometryInstance* instance = editable_();
  if (instance == nullptr) {
    return;
  }
  // The same test picks the colour shown in MouseOverEventPropertiesClick. The two must agree, or
  // the edit would show one colour and change the other.
  if (instance->Parameters.MouseOverEvent == Choices::OverFillColor) {
    instance->SetColor(colMouseOverColor->Value(), commit);
  } else {
    instance->SetColor2(colMouseOverColor->Value(), commit);
  }
}

// Notes for which instance the pop-up is shown, then shows it at the button's top right corner,
// turned into window coordinates. The popups array sets which slot of openedFor_ belongs to which
// pop-up, so its order must match the one in Closed.
void KEventsGroup::Open(KHintWindow* popup, KControl* button, const KGeometryInstance& instance) {
  const KHintWindow* popups[4] = {hintLinkEvent, hintPhotoTargetEvent, hintColorEvent,
                                  hintTransformEvent};
  for (std::size_t i = 0; i < openedFor_.size(); ++i) {
    if (popups[i] == popup) {
      openedFor_[i] = instance.Id;
    }
  }
  popup->OnHide = [this, popup](KControl*) { Closed(popup); };
  const QPoint at = button->mapTo(window_, QPoint(button->Width(), 0));
  popup->ShowAt(at.x(), at.y());
}

// Runs when a pop-up hides and ends the change that its edits left open. The slot is cleared as it
// is read, so a second hide without a new Open finds 0 and does nothing.
void KEventsGroup::Closed(KHintWindow* popup) {
  const KHintWindow* popups[4] = {hintLinkEvent, hintPhotoTargetEvent, hintColorEvent,
                                  hintTransformEvent};
  unsigned opened = 0;
  for (std::size_t i = 0; i < openedFor_.size(); ++i) {
    if (popups[i] == popup) {
      opened = openedFor_[i];
      openedFor_[i] = 0;
    }
  }
  // Only the instance the pop-up showed: its values are not another's.
  KGeometryInstance* instance = editable_();
  // If the pop-up was opened for instance 7 and 9 is selected by now, the ids differ and the
  // change pending on 9 is left alone.
  if (instance != nullptr && opened != 0 && instance->Id == opened && instance->ChangePending) {
    instance->EndChange();
  }
}

// Loads the click event's pop-up from the instance and opens it: the link for navigation, the
// photo target for the other events.
void KEventsGroup::MouseClickEventPropertiesClick(KControl* sender) {
  auto* button = dynamic_cast<KButton*>(sender);
  KGeometryInstance* instance = editable_();
  if (button == nullptr || instance == nullptr || hintLinkEvent == nullptr) {
    return;
  }
  const KGeometryInstanceParameters& p = instance->Parameters;
  if (p.MouseClickEvent == Choices::ClickNavigate) {
    edtLinkURL->SetTextQuietly(KUnicodeText::ToQString(p.LinkURL));
    cmbLinkTarget->SetItemIndexID(p.LinkTarget);
    Open(hintLinkEvent, button, *instance);
    return;
  }
  // The list is built anew at each opening, so cameras added, renamed or removed since the last
  // one show correctly.
  cmbPhotoTargetCamera->Clear();
  cmbPhotoTargetCamera->AddItem(-1, -1, 0, "None");
  // "None" is picked before the search. If the stored camera is 12 and the scene has no camera 12
  // of the listed type, "None" stays picked.
  cmbPhotoTargetCamera->SetItemIndexID(0);
  if (const KScene* scene = scene_ ? scene_() : nullptr) {
    for (const auto& [id, camera] : scene->Objects().Cameras()) {
      if (camera->Parameters.Type == 2) {
        cmbPhotoTargetCamera->AddItem(-1, -1, static_cast<int>(id),
                                      KUnicodeText::ToQString(camera->Parameters.Name));
        if (id == p.MouseClickCamera) {
          cmbPhotoTargetCamera->SetItemIndexID(static_cast<int>(id));
        }
      }
    }
  }
  edtClickTransition->SetValue(static_cast<int>(p.MouseClickTransition));
  Open(hintPhotoTargetEvent, button, *instance);
}

// Loads the pop-up for the mouse-over event: the colour one for colour events, the transform one
// for the rest. The tween and the transition are loaded in both cases, from the same fields of the
// instance.
void KEventsGroup::MouseOverEventPropertiesClick(KControl* sender) {
  auto* button = dynamic_cast<KButton*>(sender);
  KGeometryInstance* instance = editable_();
  if (button == nullptr || instance == nullptr || hintColorEvent == nullptr) {
    return;
  }
  const KGeometryInstanceParameters& p = instance->Parameters;
  if (Choices::IsColorEvent(p.MouseOverEvent)) {
    ConfigureTween(*instance, colorTween, true);
    edtColorTransition->SetValue(static_cast<int>(p.MouseOverTransition));
    const KColor& shown = p.MouseOverEvent == Choices::OverFillColor ? p.FillColor : p.LinesColor;
    colMouseOverColor->SetValue(shown.ToRGB());
    Open(hintColorEvent, button, *instance);
    return;
  }
  ConfigureTween(*instance, transformTween, true);
  edtTransformTransition->SetValue(static_cast<int>(p.MouseOverTransition));
  // Anything but scale and rotate falls to the move's point.
  const KPoint& point = p.MouseOverEvent == Choices::OverScale    ? p.MouseOverScale
                        : p.MouseOverEvent == Choices::OverRotate ? p.MouseOverRotate
                                                                  : p.MouseOverMove;
  const float values[3] = {point.x, point.y, point.z};
  for (int i = 0; i < 3; ++i) {
    // The least value depends on the event, and the edits are shared by move, rotate and scale, so
    // the range is set again before the values go in.
    edtMouseOverXYZ[i]->SetMinValue(Choices::PointMinimum(p.MouseOverEvent));
    edtMouseOverXYZ[i]->SetMaxValue(Choices::PointMax);
    edtMouseOverXYZ[i]->SetValue(values[i]);
  }
  Open(hintTransformEvent, button, *instance);
}
