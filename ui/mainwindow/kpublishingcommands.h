#pragma once

#include "publish/kas3identifiers.h"
#include "ui/kmovieplayer.h"

class KMainWindowHost;
class TfrmPreview;

// The main window's publishing commands: Publish, Test movie and the
// ActionScript export. The files are the publish commands' (publish/); the
// part asks for the names, moves the publish folder, shows the messages
// and the preview dialog, made at the first Test movie with players from
// Players() (the real one when empty).
class KPublishingCommands {
 public:
  explicit KPublishingCommands(KMainWindowHost& host);

  // Binds actionPublish, actionTestMovie and actionPublishScript.
  void Bind();
  void PublishExecute();
  void TestMovieExecute();
  void PublishScriptExecute();
  TfrmPreview* Preview();
  // Where the preview takes its players from (a test puts its own in).
  KMoviePlayerFactory& Players() { return previewPlayers_; }

 private:
  KMainWindowHost& host_;
  KMoviePlayerFactory previewPlayers_;
  KAS3Identifiers as3Identifiers_;
  TfrmPreview* preview_ = nullptr;
};
