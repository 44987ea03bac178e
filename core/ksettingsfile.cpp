#include "core/ksettingsfile.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "core/katomicfile.h"
#include "core/klog.h"
#include "core/kregularfile.h"
#include "core/ktextencoding.h"

namespace {

constexpr float MinSnapStep = 0.001f;
constexpr float MaxSnapStep = 999999.0f;
// The ranges of the Options dialog's controls.
constexpr int MinMotionLength = 1;
constexpr int MaxMotionLength = 999999;
constexpr int MaxCreateObjectOption = 2;
constexpr int MaxBackgroundColor = 0xFFFFFF;

// The length of the UTF-8 sequence at the start of s, with its character
// in c; 0 when the bytes there are no valid sequence (a stray continuation
// byte, an overlong form, a surrogate, a value beyond U+10FFFF, a sequence
// cut short). s is not empty.
std::size_t Utf8Sequence(std::string_view s, std::uint32_t& c) {
  const auto b = static_cast<unsigned char>(s[0]);
  std::size_t length;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  if (s.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(s[k]);
    if ((next & 0xC0) != 0x80) return 0;
    c = (c << 6) | (next & 0x3F);
  }
  if ((length == 3 && c < 0x800) || (length == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
      (c >= 0xD800 && c <= 0xDFFF)) {
    return 0;
  }
  return length;
}

// The characters an XML document can hold: not the control characters but
// tab, line feed and carriage return, no surrogate, not U+FFFE and U+FFFF.
bool IsXmlChar(std::uint64_t c) {
  return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of a byte in Windows-1252; the five bytes the code page
// leaves undefined keep their own value as a code point.
std::uint32_t FromWindows1252(unsigned char b) {
  static constexpr std::uint16_t high[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  return b >= 0x80 && b < 0xA0 ? high[b - 0x80] : b;
}

std::string FromUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size());
  auto unit = [&](std::size_t i) -> std::uint32_t {
    const auto a = static_cast<unsigned char>(s[i]);
    const auto b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    std::uint32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < s.size()) {
      const std::uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    KTextEncoding::Append(out, c);
  }
  return out;
}

// The text of the file: UTF-16 where a byte-order mark says so, made
// UTF-8; otherwise the bytes as they are, without a UTF-8 mark. Bytes that
// are no UTF-8 are decoded value by value (ValueOfFile), so that one such
// value changes no other.
std::string DecodeText(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    return FromUtf16(bytes.substr(2), false);
  }
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
      static_cast<unsigned char>(bytes[1]) == 0xFF) {
    return FromUtf16(bytes.substr(2), true);
  }
  if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) {
    bytes.remove_prefix(3);
  }
  return std::string(bytes);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The text without its character references to characters an XML document
// cannot hold (a control character, a surrogate, U+FFFE, U+FFFF, a number
// beyond U+10FFFF or none at all): the parser would hand them on as bytes
// that are no UTF-8, or end the value at a null. Everything else, a
// malformed reference included, stays as it is.
std::string WithoutUnholdableReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "&#") != 0) {
      out += text[i++];
      continue;
    }
    std::size_t end = i + 2;
    const bool hex = end < text.size() && text[end] == 'x';
    if (hex) ++end;
    const std::size_t digits = end;
    std::uint64_t c = 0;
    for (; end < text.size(); ++end) {
      const int digit =
          hex ? HexDigit(text[end]) : (text[end] >= '0' && text[end] <= '9' ? text[end] - '0' : -1);
      if (digit < 0) break;
      // Past U+10FFFF the number is no character whatever follows.
      c = std::min<std::uint64_t>(c * (hex ? 16 : 10) + static_cast<std::uint64_t>(digit),
                                  0x110000);
    }
    if (end < text.size() && text[end] == ';' && (end == digits || !IsXmlChar(c))) {
      i = end + 1;
      continue;
    }
    out += text[i++];
  }
  return out;
}

// A value in valid UTF-8 of the characters an XML document can hold, the
// others (control characters, U+FFFE and U+FFFF) dropped. A byte that is
// no part of valid UTF-8 is taken as Windows-1252, the code page older
// versions stored their paths in (a value as the file gives it), or shown
// as U+FFFD (a value as it stands in the file's own attribute, where tab,
// line feed and carriage return are the spaces an XML reader makes of
// them).
enum class Recoding { OfFile, Shown };

std::string Recoded(std::string_view s, Recoding recoding) {
  const bool shown = recoding == Recoding::Shown;
  std::string out;
  out.reserve(s.size());
  while (!s.empty()) {
    std::uint32_t c = 0;
    std::size_t length = Utf8Sequence(s, c);
    if (length == 0) {
      length = 1;
      c = shown ? 0xFFFD : FromWindows1252(static_cast<unsigned char>(s[0]));
      if (IsXmlChar(c)) KTextEncoding::Append(out, c);
    } else if (shown && (c == '\t' || c == '\n' || c == '\r')) {
      out += ' ';
    } else if (IsXmlChar(c)) {
      out.append(s.substr(0, length));
    }
    s.remove_prefix(length);
  }
  return out;
}

std::string ValueOfFile(std::string_view s) { return Recoded(s, Recoding::OfFile); }
std::string ShownValue(std::string_view s) { return Recoded(s, Recoding::Shown); }

// The exact bytes of a value that its attribute cannot hold as they are
// (a path in another encoding than UTF-8, a control character): printable
// ASCII but '%' as it is, every other byte as '%' and two upper-case
// hexadecimal digits.
std::string EscapeBytes(std::string_view s) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0x20 && b < 0x7F && b != '%') {
      out += ch;
    } else {
      out += '%';
      out += Digits[b >> 4];
      out += Digits[b & 0x0F];
    }
  }
  return out;
}

// The bytes EscapeBytes wrote; false for text it cannot have written.
bool UnescapeBytes(std::string_view s, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '%') {
      if (s.size() - i < 3) return false;
      const int high = HexDigit(s[i + 1]);
      const int low = HexDigit(s[i + 2]);
      if (high < 0 || low < 0) return false;
      bytes += static_cast<char>(high << 4 | low);
      i += 2;
    } else if (b >= 0x20 && b < 0x7F) {
      bytes += s[i];
    } else {
      return false;
    }
  }
  return true;
}

// The attribute that holds the exact bytes of the attribute `name`.
std::string BytesAttribute(const char* name) { return std::string(name) + "Bytes"; }

// Writes a value: its attribute as it can stand in the file, and where
// that is not the value byte for byte, the exact bytes beside it.
void SetValue(tinyxml2::XMLElement* element, const char* name, std::string_view value) {
  const std::string shown = ShownValue(value);
  element->SetAttribute(name, shown.c_str());
  if (shown != value)
    element->SetAttribute(BytesAttribute(name).c_str(), EscapeBytes(value).c_str());
}

// Reads a value written by SetValue, or by older versions and by hand
// (then without its bytes); false when the attribute is missing. The bytes
// are taken only where they still match the attribute: a value edited by
// hand wins over bytes left behind.
bool GetValue(const tinyxml2::XMLElement* element, const char* name, std::string& value) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  value = ValueOfFile(text);
  if (const char* escaped = element->Attribute(BytesAttribute(name).c_str())) {
    std::string bytes;
    if (UnescapeBytes(escaped, bytes) && ShownValue(bytes) == ShownValue(value)) value = bytes;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view Trim(std::string_view s) {
  s = SkipBlanks(s);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// A whole decimal integer: leading blanks, an optional sign, digits, and
// nothing after them; it must fit 32 bits.
bool ParseInt(std::string_view s, int& value) {
  s = SkipBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  int result = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), result);
  if (error != std::errc() || end != s.data() + s.size()) return false;
  value = result;
  return true;
}

// "true" or "false" in any letter case, or a whole number (0 is false).
bool ParseBool(std::string_view s, bool& value) {
  if (SameTextIgnoringCase(s, "true")) {
    value = true;
    return true;
  }
  if (SameTextIgnoringCase(s, "false")) {
    value = false;
    return true;
  }
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  double number = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), number);
  if (error != std::errc() || end != s.data() + s.size() || std::isnan(number)) return false;
  value = number != 0;
  return true;
}

// A snap step: the number at the start of the text (leading blanks
// skipped, the reading stops at the first character that does not fit),
// always with a full stop. Text without a number leaves the step as it is;
// a number is kept within 0.001 to 999999, the steps the snapping works on.
void ParseSnapStep(std::string_view s, float& step) {
  s = SkipBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return;
  double number = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), number);
  if (error == std::errc::result_out_of_range) {
    // Beyond a double: a negative exponent means a tiny number, otherwise a
    // huge one; either way the nearest end of the range, a negative one the
    // lower end.
    const std::string_view number_text = s.substr(0, static_cast<std::size_t>(end - s.data()));
    const bool tiny = number_text.find("e-") != std::string_view::npos ||
                      number_text.find("E-") != std::string_view::npos;
    step = tiny || s.front() == '-' ? MinSnapStep : MaxSnapStep;
    return;
  }
  if (error != std::errc() || std::isnan(number)) return;
  step = static_cast<float>(
      std::clamp(number, static_cast<double>(MinSnapStep), static_cast<double>(MaxSnapStep)));
}

std::string FormatStep(float value) {
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  if (error != std::errc()) return "0.000";
  return std::string(buffer, end);
}

const char* BoolText(bool value) { return value ? "true" : "false"; }

constexpr const char* RecentNames[4] = {"Reopen0", "Reopen1", "Reopen2", "Reopen3"};

}  // namespace

bool KSettingsFile::Load(const std::string& path, KSettings& settings) const {
  // Only a regular file is read, and it is opened without blocking: a pipe
  // or a device at the settings file's name must not hold the start.
  KRegularFile file;
  if (!file.Open(path)) return false;
  if (file.Size() > static_cast<std::int64_t>(MaxFileSize)) {
    WriteErrorLog("KSettingsFile::Load %s: larger than %zu bytes, ignored", path.c_str(),
                  MaxFileSize);
    return false;
  }
  // Read at most one byte more than the largest file taken, whatever size
  // the file had when it was opened.
  std::string bytes;
  char buffer[16384];
  for (;;) {
    std::size_t got = 0;
    if (!file.Read(buffer, sizeof buffer, got)) return false;
    if (got == 0) break;
    if (bytes.size() + got > MaxFileSize) {
      WriteErrorLog("KSettingsFile::Load %s: larger than %zu bytes, ignored", path.c_str(),
                    MaxFileSize);
      return false;
    }
    bytes.append(buffer, got);
  }
  return Parse(bytes.data(), bytes.size(), settings);
}

bool KSettingsFile::Parse(const char* data, std::size_t size, KSettings& settings) const {
  if (size > MaxFileSize) return false;
  const std::string text = WithoutUnholdableReferences(DecodeText(std::string_view(data, size)));
  tinyxml2::XMLDocument document;
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return false;
  const tinyxml2::XMLElement* root = document.RootElement();
  if (root == nullptr || std::strcmp(root->Name(), "Ombrisk3D") != 0) return true;

  auto walk = [&]() {
    for (const tinyxml2::XMLNode* node = root->FirstChild(); node != nullptr;
         node = node->NextSibling()) {
      const tinyxml2::XMLElement* element = node->ToElement();
      if (element == nullptr) continue;
      const std::string_view name = element->Name();
      if (name == "Shortcuts") {
        for (const tinyxml2::XMLElement* item = element->FirstChildElement("Shortcut");
             item != nullptr; item = item->NextSiblingElement("Shortcut")) {
          std::string actionName;
          std::string value;
          if (!GetValue(item, "Name", actionName) || !GetValue(item, "Value", value)) return;
          const std::uint16_t shortCut = textToShortCut_(value);
          for (KSettingsAction& action : settings.actions) {
            if (action.name == actionName) action.shortCut = shortCut;
          }
        }
      } else if (name == "Reopen") {
        const char* slotName = element->Attribute("Name");
        std::string value;
        if (slotName == nullptr || !GetValue(element, "Value", value)) return;
        for (int slot = 0; slot < 4; ++slot) {
          if (std::strcmp(slotName, RecentNames[slot]) == 0) {
            settings.recent[static_cast<std::size_t>(slot)] = std::move(value);
            break;
          }
        }
      } else if (name == "Options") {
        KOptions& options = settings.options;
        auto readBool = [&](const char* attribute, bool& field) {
          const char* value = element->Attribute(attribute);
          return value == nullptr || ParseBool(value, field);
        };
        // A number the Options dialog could not have given is brought into
        // its control's range: a length or a colour to the nearest end, a
        // key choice that names none of the three back to its default.
        auto readInt = [&](const char* attribute, int& field, int low, int high) {
          const char* value = element->Attribute(attribute);
          int number = 0;
          if (value == nullptr) return true;
          if (!ParseInt(value, number)) return false;
          field = std::clamp(number, low, high);
          return true;
        };
        auto readChoice = [&](const char* attribute, int& field, int high, int fallback) {
          const char* value = element->Attribute(attribute);
          int number = 0;
          if (value == nullptr) return true;
          if (!ParseInt(value, number)) return false;
          field = number >= 0 && number <= high ? number : fallback;
          return true;
        };
        auto readStep = [&](const char* attribute, float& field) {
          if (const char* value = element->Attribute(attribute)) ParseSnapStep(value, field);
        };
        auto readText = [&](const char* attribute, std::string& field) {
          std::string value;
          if (GetValue(element, attribute, value)) field = std::move(value);
        };
        if (!readBool("ShowFrameDots", options.showFrameDots)) return;
        if (!readBool("ShowKeyFrameLabels", options.showKeyFrameLabels)) return;
        if (!readInt("MotionLength", options.motionLength, MinMotionLength, MaxMotionLength))
          return;
        readStep("RotateSnap", options.rotateSnap);
        readStep("MoveSnap", options.moveSnap);
        readStep("ScaleSnap", options.scaleSnap);
        if (!readBool("ShowRenderingRegion", options.showRenderingRegion)) return;
        if (!readBool("ExportHiddenObjects", options.exportHiddenObjects)) return;
        if (!readBool("UseBackgroundSceneColor", options.useBackgroundSceneColor)) return;
        if (!readChoice("CreateObjectOptions", options.createObjectOptions, MaxCreateObjectOption,
                        KOptions().createObjectOptions))
          return;
        if (!readInt("DefaultSceneBackgroundColor", options.defaultSceneBackgroundColor, 0,
                     MaxBackgroundColor))
          return;
        readText("PublishDirectory", settings.publishDirectory);
        readText("OpenSaveDirectory", settings.openSaveDirectory);
      }
    }
  };
  walk();
  return true;
}

KSettingsFile::RecentList KSettingsFile::MergeRecent(const RecentList& ours,
                                                     const RecentList& asRead,
                                                     const RecentList& inFile) {
  const auto filled = [](const std::vector<std::string>& from) {
    std::vector<std::string> paths;
    for (const std::string& path : from)
      if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end())
        paths.push_back(path);
    return paths;
  };
  const std::vector<std::string> own = filled({ours.begin(), ours.end()});
  const std::vector<std::string> read = filled({asRead.begin(), asRead.end()});
  // A window puts each document it opens or saves first, so its list is the
  // ones it put first since (newest first) over what it read: the shortest
  // such head is the window's own part.
  std::size_t fresh = 0;
  for (; fresh < own.size(); ++fresh) {
    std::vector<std::string> rest;
    for (const std::string& path : read)
      if (std::find(own.begin(), own.begin() + fresh, path) == own.begin() + fresh)
        rest.push_back(path);
    if (own.size() - fresh <= rest.size() &&
        std::equal(own.begin() + fresh, own.end(), rest.begin()))
      break;
  }
  std::vector<std::string> order(own.begin(), own.begin() + fresh);
  order.insert(order.end(), inFile.begin(), inFile.end());
  order.insert(order.end(), own.begin() + fresh, own.end());
  RecentList merged;
  const std::vector<std::string> paths = filled(order);
  for (std::size_t i = 0; i < merged.size() && i < paths.size(); ++i) merged[i] = paths[i];
  return merged;
}

std::string KSettingsFile::Text(const KSettings& settings) const {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration());  // version "1.0", encoding "UTF-8"
  tinyxml2::XMLElement* root = document.NewElement("Ombrisk3D");
  document.InsertEndChild(root);

  tinyxml2::XMLElement* shortcuts = document.NewElement("Shortcuts");
  root->InsertEndChild(shortcuts);
  for (const KSettingsAction& action : settings.actions) {
    if (action.tag != 0) continue;
    tinyxml2::XMLElement* item = document.NewElement("Shortcut");
    SetValue(item, "Name", action.name);
    SetValue(item, "Value", shortCutToText_(action.shortCut));
    shortcuts->InsertEndChild(item);
  }
  for (int slot = 0; slot < 4; ++slot) {
    tinyxml2::XMLElement* item = document.NewElement("Reopen");
    item->SetAttribute("Name", RecentNames[slot]);
    SetValue(item, "Value", settings.recent[static_cast<std::size_t>(slot)]);
    root->InsertEndChild(item);
  }

  const KOptions& options = settings.options;
  tinyxml2::XMLElement* element = document.NewElement("Options");
  element->SetAttribute("ShowFrameDots", BoolText(options.showFrameDots));
  element->SetAttribute("ShowKeyFrameLabels", BoolText(options.showKeyFrameLabels));
  element->SetAttribute("MotionLength", std::to_string(options.motionLength).c_str());
  element->SetAttribute("RotateSnap", FormatStep(options.rotateSnap).c_str());
  element->SetAttribute("MoveSnap", FormatStep(options.moveSnap).c_str());
  element->SetAttribute("ScaleSnap", FormatStep(options.scaleSnap).c_str());
  element->SetAttribute("ShowRenderingRegion", BoolText(options.showRenderingRegion));
  element->SetAttribute("UseBackgroundSceneColor", BoolText(options.useBackgroundSceneColor));
  element->SetAttribute("CreateObjectOptions", std::to_string(options.createObjectOptions).c_str());
  element->SetAttribute("DefaultSceneBackgroundColor",
                        std::to_string(options.defaultSceneBackgroundColor).c_str());
  SetValue(element, "PublishDirectory", settings.publishDirectory);
  SetValue(element, "OpenSaveDirectory", settings.openSaveDirectory);
  element->SetAttribute("ExportHiddenObjects", BoolText(options.exportHiddenObjects));
  root->InsertEndChild(element);

  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return std::string(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1));
}

bool KSettingsFile::Save(const std::string& path, const KSettings& settings) const {
  const std::string text = Text(settings);
  KAtomicFile file(path);
  if (file.IsOpen()) {
    file.Write(text.data(), text.size());
    if (file.Commit()) return true;
  }
  WriteErrorLog("KSettingsFile::Save %s", file.Error().c_str());
  return false;
}
