// Prepares every movie that loads and runs every lookup of the prepared
// model: each package, class and method the preparation made must be found
// again by its package name, kind and name, and nothing else may be.
// Preparing must leave every byte the movie writes as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/klog.h"
#include "obfuscator/kswfobfuscator.h"
#include "swf/kswf.h"
#include "swf/kswftagsymbolclass.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void RunLookups(const KSWF& movie, const KSWFObfuscator& obfuscator) {
  for (const auto& [key, package] : obfuscator.GetPackageIndex()) {
    Check(!key.empty());
    std::uint8_t kind = static_cast<std::uint8_t>(key[0]);
    std::string name = key.substr(1);
    for (const auto& [className, cls] : package->classes) {
      Check(obfuscator.FindClass(name, kind, className) == cls);
      Check(cls->walkFlag == 0 || cls->walkFlag == 1);
    }
    for (const auto& [methodName, method] : package->methods) {
      Check(obfuscator.FindMethod(name, kind, methodName) == method);
    }
    for (const auto* map : {&package->functions, &package->getters, &package->setters}) {
      for (const auto& [memberName, member] : *map) {
        Check(package->methods.count(memberName) != 0 ||
              obfuscator.FindMethod(name, kind, memberName) == nullptr);
      }
    }
    Check(obfuscator.FindClass(name, kind, std::string(1, '\0')) == nullptr);
  }
  // The names of the symbol classes, whatever became of them.
  for (const auto& tag : movie.GetTags()) {
    if (auto* symbols = dynamic_cast<const KSWFTagSymbolClass*>(tag.get())) {
      for (const KSymbolClassSymbol& symbol : symbols->symbols) {
        std::string::size_type dot = symbol.className.rfind('.');
        std::string package = dot == std::string::npos ? "" : symbol.className.substr(0, dot);
        std::string name =
            dot == std::string::npos ? symbol.className : symbol.className.substr(dot + 1);
        for (std::uint8_t kind : {0x05, 0x16, 0x17}) {
          obfuscator.FindClass(package, kind, name);
          obfuscator.FindMethod(package, kind, name);
        }
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = [] {
    SetLogFolder("/dev/null/none");  // the log goes nowhere
    return true;
  }();
  (void)quiet;
  if (size > 0xFFFFFFFFu) {
    return 0;
  }
  KSWF movie(std::make_unique<KSWFObfuscator>());
  if (!movie.LoadFromMemory(data, static_cast<std::uint32_t>(size))) {
    return 0;
  }
  std::vector<std::uint8_t> before;
  bool written = movie.BuildBody(before);
  movie.Prepare();
  RunLookups(movie, *KSWFObfuscator::Of(movie));
  std::vector<std::uint8_t> after;
  if (written) {
    Check(movie.BuildBody(after) && after == before);
  }
  return 0;
}
