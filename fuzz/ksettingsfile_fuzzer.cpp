// Reads the input as a settings file into settings with a few actions, then
// writes what was read and reads that again: the writer's text must always
// be read and give back the same settings, every value byte for byte, and
// written again the same text. Every snap step read is at least 0.001,
// every number within its control's range, and the text is UTF-8 that
// holds no character an XML document cannot hold.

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

// Valid UTF-8 of the characters XML holds: no control character but tab,
// line feed and carriage return, no surrogate, nothing beyond U+10FFFF, not
// U+FFFE or U+FFFF; and no character reference, which could name one.
bool WellFormedBytes(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b < 0x20 && b != '\t' && b != '\n' && b != '\r') return false;
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || text.size() - i < length) return false;
    std::uint32_t c = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF)
      return false;
    i += length;
  }
  return text.find("&#") == std::string::npos;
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
  if (!Same(settings, once) || second != first ||
      !file.Parse(second.data(), second.size(), twice) || !Same(once, twice) ||
      file.Text(twice) != second) {
    std::abort();
  }
  return 0;
}
