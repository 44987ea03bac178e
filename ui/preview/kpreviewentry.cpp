// The entry of the preview's module (ui/kwebplayermodule.h): the real
// player, and the log lines of the player and its server handed to the
// program's log. The module holds no log of its own: its WriteErrorLog
// formats the line as the program's does (cut after 1024 bytes) and gives
// it to the program.
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "core/klog.h"
#include "ui/kwebplayermodule.h"
#include "ui/preview/kwebmovieplayer.h"

namespace {

KWebPlayerModule::LogLine programLog = nullptr;

}  // namespace

void WriteErrorLog(const char* format, ...) {
  if (format == nullptr || programLog == nullptr) return;
  char text[1025];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (n >= 0) programLog(text);
}

extern "C" __attribute__((visibility("default"))) KMoviePlayer* OmbriskCreateWebMoviePlayer(
    QWidget* parent, const char* playerFolder, KWebPlayerModule::LogLine log) {
  programLog = log;
  return KWebMoviePlayer::Create(parent, std::filesystem::path(playerFolder)).release();
}
