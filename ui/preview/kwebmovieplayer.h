#pragma once

#include <QPointer>
#include <QWebEngineView>
#include <filesystem>
#include <memory>
#include <string>

#include "ui/kmovieplayer.h"

class KMovieServer;
class QWebEnginePage;
class QWebEngineProfile;

// The real player: the Ruffle Flash player (WebAssembly) on a page of an
// embedded web engine view. The page, the player's files and the movie are
// served by a KMovieServer of the player's own, which ends with it; the
// engine's profile is kept in memory only, so every player starts fresh.
// What the movie's runtime reports to its page (ombriskMessage) and the
// player's load failures reach the message handler through the page's
// console.
class KWebMoviePlayer : public KMoviePlayer {
 public:
  // Null (logged) when the player's files are not in `folder`.
  static std::unique_ptr<KMoviePlayer> Create(QWidget* parent, const std::filesystem::path& folder);

  ~KWebMoviePlayer() override;

  QWidget* Widget() override;
  // 11.0: the player plays what version 11 plays (Stage3D in "Direct").
  int FlashVersion() const override { return 11 << 16; }
  void SetWMode(const std::string& mode) override { wmode_ = mode; }
  void LoadMovie(int layer, const std::string& url) override;
  void SetMessageHandler(MessageHandler handler) override;

  // The page the player shows, for a window mode.
  static QByteArray Page(const std::string& wmode);
  // Whether a console line of the page is a failure: the runtime's
  // "<step> error: ..." reports and the player's "load failed: ...".
  static bool IsFailure(const std::string& text);

 private:
  KWebMoviePlayer(QWidget* parent, const std::filesystem::path& folder);

  std::filesystem::path folder_;
  std::string wmode_ = "window";
  std::shared_ptr<MessageHandler> handler_;
  QWebEngineProfile* profile_ = nullptr;
  QWebEnginePage* page_ = nullptr;
  // Also deleted with its parent, should that go first.
  QPointer<QWebEngineView> view_;
  std::unique_ptr<KMovieServer> server_;
};
