#include "ui/kwebenginesetup.h"

#include <unistd.h>

#include <QLoggingCategory>
#include <cstdlib>
#include <string>

void KWebEngineSetup::PrepareApplication() {
  static const std::string flag = "--ignore-gpu-blocklist";
  const char* current = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::string flags = current != nullptr ? current : "";
  if (flags.find(flag) == std::string::npos) {
    flags = flags.empty() ? flag : flags + " " + flag;
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
  }
  if (::geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  // The engine describes its set-up (GL type, surface, every switch) on
  // standard error each time a preview starts it: not for the user. Rules
  // in QT_LOGGING_RULES still win over these.
  QLoggingCategory::setFilterRules(
      QStringLiteral("qt.webenginecontext.debug=false\n"
                     "qt.webenginecontext.info=false"));
}
