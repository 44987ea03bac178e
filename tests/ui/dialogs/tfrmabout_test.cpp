#include "ui/tfrmabout.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/kversion.h"
#include "platform/kmemo.h"
#include "support/glharness.h"
#include "ui/controls/kbutton.h"
#include "ui/controls/klabel.h"
#include "ui/dialogs/modalrun.h"

namespace {

// Takes the place of the desktop's handler of web addresses and records
// what it was asked to open.
class WebCatcher : public QObject {
  Q_OBJECT
 public:
  WebCatcher() { QDesktopServices::setUrlHandler("https", this, "Open"); }
  ~WebCatcher() override { QDesktopServices::unsetUrlHandler("https"); }
  Q_INVOKABLE void Open(const QUrl& url) { opened.push_back(url); }
  std::vector<QUrl> opened;
};

// The mouse over a point of the form's client area.
void MoveTo(TfrmAbout& form, QPoint at) {
  QTest::mouseMove(form.windowHandle(), at);
  QApplication::processEvents();
}

// The version comes from the program's own file; a file that is none of
// the program's shows the words alone.
TEST(TfrmAbout, ShowsTheVersionOfTheProgramFile) {
  OMBRISK_NEED_DISPLAY();
  const std::filesystem::path plain =
      std::filesystem::temp_directory_path() / ("ombrisk_about_" + std::to_string(::getpid()));
  std::ofstream(plain) << "no version here";
  struct Case {
    QString file;
    QString caption;
  };
  const Case cases[] = {
      {QString(), QStringLiteral("Ombrisk 3D Version ") + OMBRISK_VERSION_STRING},
      {QString::fromStdString(plain.string()), QStringLiteral("Ombrisk 3D Version ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    TfrmAbout form(nullptr, c.file);
    EXPECT_EQ(form.lblAbout->Caption(), c.caption);
  }
  std::filesystem::remove(plain);
}

// The link grows an underline under the mouse and loses it after; a click
// opens the site's address in the browser. The notices are read-only.
// Close and Esc close the box with Cancel, and the box shows again.
TEST(TfrmAbout, LinkNoticesAndClosing) {
  OMBRISK_NEED_DISPLAY();
  WebCatcher web;
  TfrmAbout form;
  ASSERT_FALSE(form.memInfo->Text().isEmpty());
  EXPECT_TRUE(form.memInfo->Text().startsWith('\n'));
  EXPECT_TRUE(form.memInfo->Text().contains(QStringLiteral("zlib")));
  EXPECT_TRUE(form.memInfo->ReadOnly());
  const QString notices = form.memInfo->Text();

  int result = RunModal(
      form, [&] { return form.ShowModal(); },
      [&] {
        const QPoint link = form.lblWWW->geometry().center();
        MoveTo(form, QPoint(20, 110));
        EXPECT_TRUE(form.lblWWW->Bold());
        EXPECT_FALSE(form.lblWWW->Underline());
        MoveTo(form, link);
        EXPECT_TRUE(form.lblWWW->Bold());
        EXPECT_TRUE(form.lblWWW->Underline());
        Screenshot(form, "about_box");
        MoveTo(form, QPoint(20, 110));
        EXPECT_TRUE(form.lblWWW->Bold());
        EXPECT_FALSE(form.lblWWW->Underline());
        Click(form.lblWWW);
        // Typing into the notices changes nothing.
        form.memInfo->setFocus();
        QTest::keyClicks(form.memInfo, "typed");
        EXPECT_EQ(form.memInfo->Text(), notices);
        Click(form.btnClose);
      });
  EXPECT_EQ(result, KModalForm::Cancel);
  ASSERT_EQ(web.opened.size(), 1u);
  EXPECT_EQ(web.opened[0], QUrl(QStringLiteral("https://www.ombrisk3d.com")));

  result = RunModal(
      form, [&] { return form.ShowModal(); },
      [&] { QTest::keyClick(form.btnClose, Qt::Key_Escape); });
  EXPECT_EQ(result, KModalForm::Cancel);
  // Enter presses Close, the default button, wherever the focus is.
  result = RunModal(
      form, [&] { return form.ShowModal(); },
      [&] {
        form.memInfo->setFocus();
        QTest::keyClick(form.memInfo, Qt::Key_Return);
      });
  EXPECT_EQ(result, KModalForm::Cancel);
}

// The colours the box is drawn in: the form, the labels' text and the
// notices' box.
TEST(TfrmAbout, Colours) {
  OMBRISK_NEED_DISPLAY();
  TfrmAbout form;
  RunModal(
      form, [&] { return form.ShowModal(); },
      [&] {
        const QImage image = Screenshot(form, "about_box_colours");
        EXPECT_EQ(PixelOf(image, 2, 2), 0x454545u);
        EXPECT_TRUE(HasColor(image, QRect(8, 16, 384, 13), 0x00C0FF));
        EXPECT_TRUE(HasColor(image, QRect(104, 56, 185, 14), 0x00C0FF));
        EXPECT_EQ(PixelOf(image, 9, 154), 0x2F2F2Fu);
        form.done(KModalForm::Cancel);
      });
}

}  // namespace

#include "tfrmabout_test.moc"
