#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

// The Flash player the movie preview hosts: a control that plays a movie
// file, reports the version of the player (the major version in the high
// 16 bits) and takes a window mode ("Direct" for Stage3D).
class KMoviePlayer {
 public:
  virtual ~KMoviePlayer() = default;

  // The control to lay into the dialog; the player owns it.
  virtual QWidget* Widget() = 0;
  virtual int FlashVersion() const = 0;
  virtual void SetWMode(const std::string& mode) = 0;
  // Plays the movie at `url` (a file path) on `layer` (0: the movie).
  virtual void LoadMovie(int layer, const std::string& url) = 0;

  // What the movie's page tells while it plays, with whether it is a
  // failure (the movie cannot play on, or part of it is missing).
  using MessageHandler = std::function<void(const std::string& text, bool failure)>;
  virtual void SetMessageHandler(MessageHandler handler) = 0;
};

// Makes a player whose control is a child of `parent`; null when there is
// no player to make.
using KMoviePlayerFactory = std::function<std::unique_ptr<KMoviePlayer>(QWidget* parent)>;
