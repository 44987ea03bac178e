#pragma once

// A FAKE Flash player, for the preview dialog's own tests: it plays
// nothing. It stands in for the real player (the web engine with Ruffle,
// tests/ui/player/) where a test needs another version than the real
// player's or needs to see the calls made. Its control says so on screen.

#include <QLabel>
#include <string>
#include <vector>

#include "ui/kmovieplayer.h"

struct FakePlayerCalls {
  int created = 0;
  int destroyed = 0;
  std::vector<std::string> wmodes;
  std::vector<std::pair<int, std::string>> loads;
};

class FakeMoviePlayer : public KMoviePlayer {
 public:
  FakeMoviePlayer(QWidget* parent, int version, FakePlayerCalls& calls)
      : label_(new QLabel(QStringLiteral("FAKE movie player: plays nothing"), parent)),
        version_(version),
        calls_(calls) {
    ++calls_.created;
  }
  ~FakeMoviePlayer() override {
    ++calls_.destroyed;
    delete label_;
  }

  QWidget* Widget() override { return label_; }
  int FlashVersion() const override { return version_; }
  void SetWMode(const std::string& mode) override { calls_.wmodes.push_back(mode); }
  void LoadMovie(int layer, const std::string& url) override {
    calls_.loads.emplace_back(layer, url);
  }
  void SetMessageHandler(MessageHandler handler) override { handler_ = std::move(handler); }

  // What a page would tell.
  void Tell(const std::string& text, bool failure) {
    if (handler_) handler_(text, failure);
  }

 private:
  QLabel* label_;
  int version_;
  FakePlayerCalls& calls_;
  MessageHandler handler_;
};

// A factory of fakes of `version`; a negative version makes no player.
inline KMoviePlayerFactory FakePlayers(int version, FakePlayerCalls& calls,
                                       FakeMoviePlayer** last = nullptr) {
  return [version, &calls, last](QWidget* parent) -> std::unique_ptr<KMoviePlayer> {
    if (version < 0) return nullptr;
    auto player = std::make_unique<FakeMoviePlayer>(parent, version, calls);
    if (last != nullptr) *last = player.get();
    return player;
  };
}
