// Reads the input as a settings file into settings with a few actions, then
// writes what was read and reads that again: the writer's text must always
// be read, and from the second writing on (line ends inside values are
// normalised by the first reading) a write and a read give the same
// settings and the same text. Every snap step read is at least 0.001, every
// number within its control's range, and the text holds no byte an XML
// document cannot hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/ksettingsfile.h"
#include "platform/kshortcuttext.h"

namespace {

KSettings Start() {
  KSettings settings;
  settings.actions = {{"actionOpen", KShortCut::Ctrl | 'O', 0},
                      {"actionSave", KShortCut::Ctrl | 'S', 0},
                      {"actionObjectListChange", 0, 1}};
  return settings;
}

bool Same(const KSettings& a, const KSettings& b) {
  for (std::size_t i = 0; i < a.actions.size(); ++i) {
    if (a.actions[i].tag == 0 && a.actions[i].shortCut != b.actions[i].shortCut) return false;
  }
  const KOptions& x = a.options;
  const KOptions& y = b.options;
  return a.recent == b.recent && a.publishDirectory == b.publishDirectory &&
         a.openSaveDirectory == b.openSaveDirectory && x.showFrameDots == y.showFrameDots &&
         x.showKeyFrameLabels == y.showKeyFrameLabels && x.motionLength == y.motionLength &&
         x.showRenderingRegion == y.showRenderingRegion &&
         x.useBackgroundSceneColor == y.useBackgroundSceneColor &&
         x.exportHiddenObjects == y.exportHiddenObjects &&
         x.createObjectOptions == y.createObjectOptions &&
         x.defaultSceneBackgroundColor == y.defaultSceneBackgroundColor && x.rotateSnap >= 0.001f &&
         x.moveSnap >= 0.001f && x.scaleSnap >= 0.001f && x.motionLength >= 1 &&
         x.motionLength <= 999999 && x.createObjectOptions >= 0 && x.createObjectOptions <= 2 &&
         x.defaultSceneBackgroundColor >= 0 && x.defaultSceneBackgroundColor <= 0xFFFFFF;
}

bool WellFormedBytes(const std::string& text) {
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
  }
  return text.find("\xEF\xBF\xBE") == std::string::npos &&
         text.find("\xEF\xBF\xBF") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const KSettingsFile file(TextToShortCut, ShortCutToText);
  KSettings settings = Start();
  file.Parse(reinterpret_cast<const char*>(data), size, settings);
  const std::string first = file.Text(settings);
  KSettings once = Start();
  if (!WellFormedBytes(first) || !file.Parse(first.data(), first.size(), once)) std::abort();
  const std::string second = file.Text(once);
  KSettings twice = Start();
  if (!file.Parse(second.data(), second.size(), twice) || !Same(once, twice) ||
      !Same(settings, settings) || file.Text(twice) != second) {
    std::abort();
  }
  return 0;
}
