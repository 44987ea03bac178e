/*
 * Builds the text page in steps, because the font list is placed by hand between two sets of
 * declared rows: size and split size above it, extrusion and the text itself below. The rows carry
 * their own bindings, so RefreshRows can update them. The font list is filled once in Build, and
 * RefreshParameters picks its entry by the name stored in the selected text.
 */
#include "ui/pages/ktextpage.h"

#include <QString>
#include <algorithm>
#include <string>
#include <vector>

#include "fonts/kfontdevice.h"
#include "mesh/kfontoutline.h"
#include "primitives/kgeometryresourcetextcreator.h"
#include "scene/kscene.h"
#include "ui/controls/kgroupbox.h"
#include "ui/controls/kgroupboxcontainer.h"
#include "ui/controls/kimagecombobox.h"
#include "ui/controls/klabel.h"
#include "ui/controls/kpalette.h"
#include "ui/pages/kpagecontrols.h"
#include "ui/pages/kpagehost.h"

namespace {

using Text = KGeometryResourceTextCreator;

// Serves both as the getter of the "Extrude" box and as the condition that enables height and
// segments, so the three cannot disagree.
bool Extruded(const Text& text) { return text.GetParameters().Extrude; }

}  // namespace

bool KTextPage::Build() {
  KGroupBoxContainer* container = CreateGroupContainer(500);
  if (container == nullptr || CreatePropertiesGroup(container, "Text") == nullptr) {
    return false;
  }
  // The same layout goes to CreateGroup and later to AddRows, which keeps both sets of rows to the
  // same settings.
  GroupLayout layout;
  layout.controlLeft = 15;
  gbTextParameters = CreateGroup(
      container, "Parameters", 200,
      {
          KPageRow::Float("Size", "edtTextSize")
              .Range(Text::SizeRange)
              .Initial(10)
              .Bind(KPageBinding::Of(&Text::SetSize,
                                     [](const Text& t) { return t.GetParameters().Size; })),
          KPageRow::Float("Split size", "edtTextSplitSize")
              .Range(Text::SplitSizeRange)
              .Initial(1)
              .Bind(KPageBinding::Of(&Text::SetSplitSize,
                                     [](const Text& t) { return t.GetParameters().SplitSize; })),
      },
      layout);
  if (gbTextParameters == nullptr) {
    return false;
  }
  // The font list: every item has the id 0, so it is read by caption.
  const int fontTop = KPageControls::Bottom(RowControl(gbTextParameters, "edtTextSplitSize")) + 4;
  auto* fontLabel = new KLabel(gbTextParameters);
  fontLabel->SetCaption("Fonts");
  fontLabel->SetFontColor(KPalette::NormalText);
  fontLabel->SetAlignment(KLabel::Alignment::Right);
  // The label ends at 82, just short of the list at 85, and sits 4 lower than the list's top.
  fontLabel->SetBounds(12, fontTop + 4, 70, 13);
  cmbTextFont = new KImageComboBox(gbTextParameters);
  cmbTextFont->setObjectName("cmbTextFont");
  cmbTextFont->SetBounds(85, fontTop, 103, cmbTextFont->Height());
  KPageControls::ApplyComboColors(cmbTextFont);
  // The names are read once, while the page is built, so a font installed later is not in the list
  // until the page is built again.
  KFontDevice device;
  std::vector<std::string> names;
  GetFontNames(device, names);
  for (const std::string& name : names) {
    cmbTextFont->AddItem(-1, -1, 0, QString::fromStdString(name));
  }
  // With no fonts there is no row 0 to select.
  if (!names.empty()) {
    cmbTextFont->SetItemIndex(0);
  }
  // Whichever family is chosen shows whole (the group then widens to hold
  // the list).
  cmbTextFont->SetBounds(85, fontTop, std::max(103, cmbTextFont->WholeWidth()),
                         cmbTextFont->Height());
  // A pick hands the family's name over; the refresh picks the family by
  // its name itself.
  BindControl(cmbTextFont, KPageRow::Kind::Combo,
              KPageBinding::OfParameter(&Text::SetFontName, [](const auto& p) {
                return p.FontName;
              }).ShownByPage());

  // Height and segments are prepared outside the row list so that their enabling condition is in
  // place before the rows receive them.
  KPageBinding height =
      KPageBinding::Of(&Text::SetHeight, [](const Text& t) { return t.GetParameters().Height; });
  height.EnabledWhen<Text>(&Extruded);
  KPageBinding segments = KPageBinding::Of(
      &Text::SetSegments, [](const Text& t) { return t.GetParameters().Segments; });
  segments.EnabledWhen<Text>(&Extruded);
  // The first row gets an explicit position under the font list, which was not made as a row. Its
  // top follows the list's actual bottom edge.
  if (!AddRows(gbTextParameters,
               {
                   KPageRow::Check("Extrude", "cbTextExtrude")
                       .At(85, KPageControls::Bottom(cmbTextFont) + 4)
                       .Width(100)
                       .Initial(1)
                       .Bind(KPageBinding::Of(&Text::SetExtrude, &Extruded)),
                   KPageRow::Float("Height", "edtTextHeight")
                       .AtLeft(15)
                       .Range(Text::HeightRange)
                       .Initial(0.2)
                       .Bind(height),
                   KPageRow::Int("Segments", "edtTextSegments")
                       .AtLeft(15)
                       .Range(Text::SegmentsRange)
                       .Initial(1)
                       .Bind(segments),
                   KPageRow::Edit("Text", "edtText")
                       .Width(80)
                       .MaxLength(64)
                       .Bind(KPageBinding::Of(
                           &Text::SetText, [](const Text& t) { return t.GetParameters().Text; })),
               },
               layout)) {
    return false;
  }
  // The distortions group is made first, and if that fails the events group is not attempted and
  // Build reports failure.
  return CreateDistortionsGroup(container) != nullptr && CreateEventsGroup(container) != nullptr;
}

bool KTextPage::HasCreator() const {
  return Scene() != nullptr && Scene()->GetSelected<KGeometryResourceTextCreator>() != nullptr;
}

// Uses the scene without a null test, so it needs one to be present; HasCreator makes that check.
// With no text selected it changes nothing.
void KTextPage::RefreshParameters() {
  if (const Text* text = Scene()->GetSelected<KGeometryResourceTextCreator>()) {
    RefreshRows(gbTextParameters);
    const std::string& name = text->GetParameters().FontName;
    cmbTextFont->SetItemCaption(QString::fromStdString(name));
    // A font that is not installed is drawn in the installed family the
    // font matching puts in its place: the list shows that one.
    KFontDevice device;
    // A negative index means the stored name matched no item. If a text asks for a family missing
    // from the list, the device selects a font for that name and its actual family is shown
    // instead. The text keeps its stored name, and the size 12 serves this lookup alone.
    if (cmbTextFont->ItemIndex() < 0 && device.SelectFont(name, 12)) {
      cmbTextFont->SetItemCaption(QString::fromStdString(device.GetFontFamily()));
    }
  }
}
