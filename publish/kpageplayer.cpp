#include "publish/kpageplayer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "core/kregularfile.h"

namespace {

// The list names a handful of files; anything far larger is no list.
constexpr std::int64_t MaxListBytes = 1 << 16;

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

bool KPagePlayer::PageFiles(const std::filesystem::path& playerFolder,
                            std::vector<std::string>& names, KFileFailure& failure) {
  names.clear();
  const std::filesystem::path list = playerFolder / ListName;
  const auto fail = [&failure](const std::filesystem::path& path, KFileProblem problem) {
    failure = {path.string(), std::move(problem)};
    return false;
  };
  std::string text;
  if (!ReadRegularFile(list.string(), text, "KPagePlayer::PageFiles Memory error reading the list",
                       MaxListBytes)) {
    const std::string reason = KFileProblem::OpeningReason(list.string());
    std::error_code unknown;
    if (reason.empty() && std::filesystem::file_size(list, unknown) > MaxListBytes && !unknown)
      return fail(list, KFileProblem::NotThisFormat("the list of the Flash player's files",
                                                    "it is larger than any such list"));
    return fail(list, KFileProblem::CannotOpen(reason.empty() ? "it cannot be read" : reason));
  }
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(at, end - at);
    at = end + 1;
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.empty()) continue;
    if (!IsPlainName(name))
      return fail(list, KFileProblem::DamagedBecause("\"" + name +
                                                     "\" is not the name of a file of the player"));
    const std::string unopened = KFileProblem::OpeningReason((playerFolder / name).string());
    if (!unopened.empty()) return fail(playerFolder / name, KFileProblem::CannotOpen(unopened));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (std::find(names.begin(), names.end(), ScriptName) == names.end())
    return fail(list, KFileProblem::DamagedBecause(
                          std::string("it does not name the player's script ") + ScriptName));
  return true;
}

bool KPagePlayer::SameFile(const std::filesystem::path& original,
                           const std::filesystem::path& copy) {
  KRegularFile a(original.string());
  KRegularFile b(copy.string());
  if (!a.IsOpen() || !b.IsOpen() || a.Size() != b.Size()) return false;
  constexpr std::size_t PieceBytes = 1 << 16;
  std::vector<char> pieceA(PieceBytes);
  std::vector<char> pieceB(PieceBytes);
  for (;;) {
    std::size_t countA = 0;
    std::size_t countB = 0;
    if (!a.Read(pieceA.data(), PieceBytes, countA) || !b.Read(pieceB.data(), PieceBytes, countB) ||
        countA != countB)
      return false;
    if (countA == 0) return true;
    if (std::memcmp(pieceA.data(), pieceB.data(), countA) != 0) return false;
  }
}
