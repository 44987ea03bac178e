/*
 * Plays a movie in a dialog through a player that a factory makes, and shows processor load and
 * file size in the title. OpenMovie replaces any earlier player, connects its messages and loads
 * the movie if the player's version is high enough. CloseMovie undoes this and also runs on
 * destruction. A failure is logged at once but shown through a queued call, one box per opened
 * movie.
 */
#include "ui/tfrmpreview.h"

#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/kcpumeter.h"
#include "core/klog.h"
#include "ui/kprocesstreeclock.h"
#include "ui/kwebplayermodule.h"

TfrmPreview::TfrmPreview(QWidget* parent, KMoviePlayerFactory factory, KErrorBox errorBox)
    : QDialog(parent), factory_(std::move(factory)), errorBox_(std::move(errorBox)) {
  // An empty factory or error box is replaced by the default, so later calls need no test.
  if (!factory_) factory_ = &KWebPlayerModule::CreatePlayer;
  if (!errorBox_) errorBox_ = &ShowPlainErrorBox;
  setWindowTitle(QStringLiteral("Movie preview"));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  resize(672, 530);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  tmrCPU.setInterval(1000);
  connect(&tmrCPU, &QTimer::timeout, this, &TfrmPreview::tmrCPUTimer);
  escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape_->setContext(Qt::WindowShortcut);
  connect(escape_, &QShortcut::activated, this, &QDialog::reject);
}

TfrmPreview::~TfrmPreview() { CloseMovie(); }

void TfrmPreview::OpenMovie(const std::string& path) {
  CloseMovie();
  failureShown_ = false;
  player_ = factory_(this);
  if (player_ == nullptr) {
    errorBox_(this, QStringLiteral("No Flash player found. Please install Flash player version 11 "
                                   "or higher"));
    return;
  }
  layout()->addWidget(player_->Widget());
  // The load of the preview is the engine's processes' as well.
  SetCpuMeterClocks({}, KProcessTreeClock());
  // Becomes null when the dialog is destroyed, so a late message or queued call does nothing.
  QPointer<TfrmPreview> self(this);
  player_->SetMessageHandler([self](const std::string& text, bool failure) {
    if (self == nullptr) return;
    const QString message = QString::fromStdString(text);
    emit self->PageMessage(message, failure);
    if (failure) {
      WriteErrorLog("TfrmPreview::OpenMovie %s", text.c_str());
      // Shown once the player's call has returned.
      QMetaObject::invokeMethod(
          self,
          [self, message] {
            if (self) self->ShowFailure(message);
          },
          Qt::QueuedConnection);
    }
  });
  // The major version is in the upper 16 bits: 0x000B0002 gives 11.
  const int major = player_->FlashVersion() >> 16;
  if (major >= 11) {
    player_->SetWMode("Direct");
    player_->LoadMovie(0, path);
  } else {
    errorBox_(this, QString::asprintf("You have installed Flash player version %d. Please install "
                                      "Flash player version 11 or higher",
                                      major));
  }
}

void TfrmPreview::ShowFailure(const QString& text) {
  // The queued call may arrive after CloseMovie, when there is no player left to report on.
  if (failureShown_ || player_ == nullptr) return;
  // Set before the box opens, as a modal box runs events and could deliver a second failure.
  failureShown_ = true;
  errorBox_(this, QStringLiteral("The movie does not play: ") + text);
}

void TfrmPreview::CloseMovie() {
  if (player_ == nullptr) return;
  // Detached first, so that the player cannot report to the dialog while it is being destroyed.
  player_->SetMessageHandler({});
  player_.reset();
  SetCpuMeterClocks({}, {});
}

void TfrmPreview::tmrCPUTimer() {
  setWindowTitle(QString::asprintf("Movie preview. CPU usage: %d%%. File size: %d bytes",
                                   GetCpuUsage(), fileSize_));
}
