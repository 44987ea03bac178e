#include "ui/preview/kwebmovieplayer.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cctype>
#include <regex>

#include "core/klog.h"
#include "ui/preview/kmovieserver.h"

namespace {

// The mark of the page's own console lines; other lines are the player's
// or the engine's.
const QString MessageMark = QStringLiteral("ombrisk: ");

// A page that hands its console lines on.
class ConsolePage : public QWebEnginePage {
 public:
  ConsolePage(QWebEngineProfile* profile, QObject* parent,
              std::shared_ptr<KMoviePlayer::MessageHandler> handler)
      : QWebEnginePage(profile, parent), handler_(std::move(handler)) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int,
                                const QString&) override {
    if (message.startsWith(MessageMark)) {
      const std::string text = message.mid(MessageMark.size()).toStdString();
      if (*handler_) (*handler_)(text, KWebMoviePlayer::IsFailure(text));
    } else if (level == ErrorMessageLevel) {
      // The player's and the engine's own errors go to the log only: they
      // report much that does not stop the movie.
      WriteErrorLog("ConsolePage::javaScriptConsoleMessage %s", message.toUtf8().constData());
    }
  }

 private:
  std::shared_ptr<KMoviePlayer::MessageHandler> handler_;
};

}  // namespace

std::unique_ptr<KMoviePlayer> KWebMoviePlayer::Create(QWidget* parent,
                                                      const std::filesystem::path& folder) {
  if (!KMovieServer::HasPlayer(folder)) {
    WriteErrorLog("KWebMoviePlayer::Create no player in %s", folder.string().c_str());
    return nullptr;
  }
  return std::unique_ptr<KMoviePlayer>(new KWebMoviePlayer(parent, folder));
}

KWebMoviePlayer::KWebMoviePlayer(QWidget* parent, const std::filesystem::path& folder)
    : folder_(folder), handler_(std::make_shared<MessageHandler>()) {
  // A profile without a storage name is kept in memory only.
  profile_ = new QWebEngineProfile();
  view_ = new QWebEngineView(parent);
  page_ = new ConsolePage(profile_, view_, handler_);
  page_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  page_->settings()->setAttribute(QWebEngineSettings::WebGLEnabled, true);
  page_->settings()->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, true);
  view_->setPage(page_);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
}

KWebMoviePlayer::~KWebMoviePlayer() {
  // The page before its profile; the server last, once nothing asks it.
  delete view_;
  delete profile_;
  server_.reset();
}

QWidget* KWebMoviePlayer::Widget() { return view_.data(); }

void KWebMoviePlayer::SetMessageHandler(MessageHandler handler) { *handler_ = std::move(handler); }

bool KWebMoviePlayer::IsFailure(const std::string& text) {
  static const std::regex failure("^([A-Za-z0-9]+ error|load failed): .*");
  return std::regex_match(text, failure);
}

QByteArray KWebMoviePlayer::Page(const std::string& wmode) {
  std::string mode;
  for (char c : wmode) mode += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const char* known[] = {"window", "opaque", "transparent", "direct", "gpu"};
  bool valid = false;
  for (const char* k : known) valid = valid || mode == k;
  if (!valid) mode = "window";
  // The runtime tells its steps through ombriskMessage(text); the page puts
  // them on its console, which the player hears.
  std::string page = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Movie preview</title>
<style>html,body{margin:0;padding:0;width:100%;height:100%;overflow:hidden;background:#000}
#player{width:100%;height:100%;display:block}</style>
<script>
window.ombriskMessage = function (text) { console.log("ombrisk: " + String(text)); };
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = { autoplay: "on", splashScreen: false, unmuteOverlay: "hidden",
  allowScriptAccess: true, contextMenu: "off", wmode: "WMODE" };
</script>
<script src="/ruffle/ruffle.js"></script>
</head><body>
<script>
window.addEventListener("load", () => {
  try {
    const player = window.RufflePlayer.newest().createPlayer();
    player.id = "player";
    document.body.appendChild(player);
    player.ruffle().load({ url: "/movie.swf", ...window.RufflePlayer.config })
      .catch((e) => window.ombriskMessage("load failed: " + e));
  } catch (e) {
    window.ombriskMessage("load failed: " + e);
  }
});
</script></body></html>
)";
  page.replace(page.find("WMODE"), 5, mode);
  return QByteArray::fromStdString(page);
}

void KWebMoviePlayer::LoadMovie(int layer, const std::string& url) {
  if (layer != 0 || view_ == nullptr) return;  // only the movie's own layer
  server_ = std::make_unique<KMovieServer>(folder_, std::filesystem::path(url), Page(wmode_));
  if (!server_->Listen()) {
    if (*handler_) (*handler_)("load failed: the player's server has no port", true);
    return;
  }
  view_->load(QUrl(server_->Url(QStringLiteral("/"))));
}
