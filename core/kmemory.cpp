#include "core/kmemory.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace {

#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
constexpr std::uintptr_t Page = 4096;
// Blocks of at least this size are mapped in parts, at most Parts of them.
constexpr std::uintptr_t Split = std::uintptr_t{32} << 20;
constexpr unsigned Parts = 4;

void Populate(std::uintptr_t first, std::uintptr_t last) {
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
}
#endif

// The first word of a small text file; empty when it cannot be read.
std::string FirstWord(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string word;
  file >> word;
  return word;
}

}  // namespace

bool LargePagesPay() {
  static const bool pay = LargePagesPayUnder("/sys/bus/virtio/devices");
  return pay;
}

bool LargePagesPayUnder(const char* devices) {
  // The balloon device's id, and its feature of reporting free pages.
  constexpr const char* Balloon = "0x0005";
  constexpr std::size_t ReportsFreePages = 5;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(devices, error), end; !error && entry != end;
       entry.increment(error)) {
    if (FirstWord(entry->path() / "device") != Balloon) continue;
    const std::string features = FirstWord(entry->path() / "features");
    if (features.size() > ReportsFreePages && features[ReportsFreePages] == '1') return false;
  }
  return true;
}

void PrefaultPages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  if (data == nullptr || bytes < 4 * Page) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + Page - 1) & ~(Page - 1);
  const std::uintptr_t last = (start + bytes) & ~(Page - 1);
  if (last <= first) return;
  const unsigned parts =
      last - first < Split ? 1u : std::clamp(std::thread::hardware_concurrency(), 1u, Parts);
  // Part boundaries on 2 MiB, so that no large page is split between parts.
  constexpr std::uintptr_t Large = std::uintptr_t{2} << 20;
  auto bound = [&](unsigned part) {
    if (part == 0) return first;
    if (part == parts) return last;
    return std::clamp(((first + (last - first) / parts * part) + Large - 1) & ~(Large - 1), first,
                      last);
  };
  std::vector<std::thread> helpers;
  unsigned started = 1;
  try {
    helpers.reserve(parts - 1);
    for (; started < parts; ++started)
      helpers.emplace_back(Populate, bound(started), bound(started + 1));
  } catch (const std::exception&) {
    // The parts left are mapped here.
  }
  Populate(bound(0), bound(1));
  for (std::thread& helper : helpers) helper.join();
  for (unsigned part = started; part < parts; ++part) Populate(bound(part), bound(part + 1));
#else
  (void)data;
  (void)bytes;
#endif
}
