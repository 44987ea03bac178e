#pragma once

#include <QDialog>
#include <QTimer>
#include <memory>
#include <string>

#include "ui/kerrorbox.h"
#include "ui/kmovieplayer.h"

class QShortcut;

// The movie preview: plays a published movie in a player control that
// lives only between OpenMovie and CloseMovie (a fresh one each time), and
// while shown tells the processor load and the movie's size in its caption
// once a second. Escape closes it (a shortcut: the player's view keeps the
// keys it is given). The caller sets the size, the file size, opens the
// movie, starts tmrCPU and shows it modally.
class TfrmPreview : public QDialog {
  Q_OBJECT
 public:
  // Without a factory the dialog makes the real player; without an error
  // box it shows the plain one.
  explicit TfrmPreview(QWidget* parent = nullptr, KMoviePlayerFactory factory = {},
                       KErrorBox errorBox = {});
  ~TfrmPreview() override;

  void OpenMovie(const std::string& path);
  void CloseMovie();
  void SetFileSize(int bytes) { fileSize_ = bytes; }

  // The caption's timer, disabled at first, one second.
  QTimer tmrCPU;
  void tmrCPUTimer();

  KMoviePlayer* Player() const { return player_.get(); }

 signals:
  // Each message of the movie's page, as the player heard it.
  void PageMessage(const QString& text, bool failure);

 private:
  void ShowFailure(const QString& text);

  int fileSize_ = 0;
  std::unique_ptr<KMoviePlayer> player_;
  KMoviePlayerFactory factory_;
  KErrorBox errorBox_;
  QShortcut* escape_ = nullptr;
  // One failure box an opening: a failing movie may report many.
  bool failureShown_ = false;
};
