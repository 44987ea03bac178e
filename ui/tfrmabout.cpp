/*
 * Fills a fixed-size modal box with the program's version, the maker's notice, a clickable web
 * address and a read-only memo of library notices. The constructor calls FormCreate(), which makes
 * the controls and points their events at the small handlers below it. The address label acts as a
 * link through its cursor, its hover style and its click. The Close button and the Escape key both
 * end the form with the same Cancel result, so the caller cannot tell them apart.
 */
#include "ui/tfrmabout.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QStringList>
#include <QUrl>

#include "core/kfileutils.h"
#include "platform/kmemo.h"
#include "platform/kuifont.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/klabel.h"

namespace {

// The form's background and the colours of its texts (0x00BBGGRR).
constexpr std::uint32_t kFormColor = 0x454545;
// In the byte order given above this is blue 00, green C0 and red FF, an amber; read as RGB it
// would be light blue.
constexpr std::uint32_t kLabelFontColor = 0x00C0FF;
constexpr std::uint32_t kMemoColor = 0x2F2F2F;
constexpr std::uint32_t kMemoFontColor = 0x999999;

constexpr const char* kMakerNotice = "Copyright (c) The Ombrisk 3D developers";

// One notice a paragraph, an empty line before each.
const char* const kNotices[] = {
    "Ombrisk 3D uses the zlib compression library, copyright (C) 1995-2022 Jean-loup Gailly "
    "and Mark Adler.",
    "Ombrisk 3D uses libpng, copyright (c) 1995-2022 The PNG Reference Library Authors, and "
    "the Independent JPEG Group's software (libjpeg).",
    "Ombrisk 3D uses the FreeType font engine, copyright (C) The FreeType Project "
    "(www.freetype.org), and fontconfig.",
    "Ombrisk 3D uses TinyXML-2 by Lee Thomason (www.grinninglizard.com).",
    "Ombrisk 3D uses the Qt toolkit, copyright (C) The Qt Company Ltd., under the GNU Lesser "
    "General Public License version 3.",
    "Movies are previewed with the Ruffle Flash Player emulator (ruffle.rs), under the MIT "
    "and Apache 2.0 licences.",
};

// Makes the centred labels in the common style. The second font flag starts off here, and the
// mouse handlers of the web label switch it on and off.
KLabel* MakeLabel(KControl* client, int left, int top, int width, int height) {
  auto* label = new KLabel(client);
  label->SetBounds(left, top, width, height);
  label->SetAlignment(KLabel::Alignment::Center);
  label->SetColor(kFormColor);
  label->SetFontColor(kLabelFontColor);
  label->SetFontStyle(true, false);
  return label;
}

}  // namespace

TfrmAbout::TfrmAbout(QWidget* owner, const QString& programFile)
    : KModalForm(owner, QStringLiteral("About"), 400, 299) {
  FormCreate(programFile);
}

void TfrmAbout::FormCreate(const QString& programFile) {
  KControl* client = Client();
  lblAbout = MakeLabel(client, 8, 16, 384, 13);
  // An empty name means the running program's own file. A caller can pass another path to show
  // that file's version instead.
  const QString program =
      programFile.isEmpty() ? QCoreApplication::applicationFilePath() : programFile;
  lblAbout->SetCaption(
      QStringLiteral("Ombrisk 3D Version ") +
      QString::fromStdString(GetFileVersionString(program.toLocal8Bit().toStdString())));
  lblMakerNotice = MakeLabel(client, 8, 36, 384, 13);
  lblMakerNotice->SetCaption(QString::fromLatin1(kMakerNotice));
  lblWWW = MakeLabel(client, 104, 56, 185, 14);
  lblWWW->SetCaption(QString::fromLatin1(WebSite));
  lblWWW->setCursor(Qt::PointingHandCursor);
  lblWWW->OnMouseEnter = [this](KControl*) { lblWWWMouseEnter(); };
  lblWWW->OnMouseLeave = [this](KControl*) { lblWWWMouseLeave(); };
  lblWWW->OnClick = [this](KControl*) { lblWWWClick(); };

  memInfo = new KMemo(client);
  memInfo->SetBounds(8, 152, 384, 105);
  memInfo->SetColors(kMemoColor, kMemoFontColor);
  memInfo->SetReadOnly(true);
  QStringList paragraphs;
  // An empty string goes in before each notice, so the joined text opens with an empty line and
  // has one between paragraphs: six notices make twelve lines. The notices are read as Latin-1, so
  // a UTF-8 character outside ASCII would come out as several wrong ones.
  for (const char* notice : kNotices) {
    paragraphs << QString() << QString::fromLatin1(notice);
  }
  memInfo->SetText(paragraphs.join(QLatin1Char('\n')));

  btnClose = new KButton(client);
  btnClose->SetCaption(QStringLiteral("Close"));
  // Centred, with its lower edge 5 above the bottom of the client area. The halving drops a
  // remainder: a button 75 wide in 400 starts at 162.
  btnClose->SetBounds((ClientWidth() - btnClose->Width()) / 2,
                      ClientHeight() - 5 - btnClose->Height(), btnClose->Width(),
                      btnClose->Height());
  btnClose->OnClick = [this](KControl*) { SetModalResult(Cancel); };
  SetDefaultButton(btnClose);
}

void TfrmAbout::lblWWWMouseEnter() { lblWWW->SetFontStyle(true, true); }

// Must restore the flags MakeLabel() set, or the label would look different after the first hover.
void TfrmAbout::lblWWWMouseLeave() { lblWWW->SetFontStyle(true, false); }

// The scheme is put in front here, so the label's caption must be the address without one.
// Changing the caption also changes what is opened.
void TfrmAbout::lblWWWClick() {
  // The label's own text, a fixed address, handed to the desktop's browser;
  // whether it opened is not reported.
  (void)QDesktopServices::openUrl(QUrl(QStringLiteral("https://") + lblWWW->Caption()));
}

// Escape is taken before the base form sees it, and true reports it as handled. Other keys go on
// to the base form.
bool TfrmAbout::FormKeyPress(QKeyEvent& event) {
  if (event.key() == Qt::Key_Escape) {
    SetModalResult(Cancel);
    return true;
  }
  return KModalForm::FormKeyPress(event);
}
