/*
 * Keeps a text record of files that should no longer be offered, and filters a list of copies
 * against it. Take appends one file's identity by reading the old record, adding to it and writing
 * it whole again. Untaken reads the same record, retries the removal of each file still matching
 * its line, rewrites the record if anything left it, and returns the copies that remain to be
 * offered. Nothing is cached between calls, so the file on disk is the only shared state.
 */
#include "ui/ktakencopies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sstream>

#include "core/katomicfile.h"
#include "core/klog.h"
#include "core/kregularfile.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* FileName = ".Ombrisk3D taken copies";
// The longest line a record of the program's holds: a path and four
// numbers. A longer one names no copy, and is not kept in memory whole.
constexpr std::size_t LineBytes = PATH_MAX + 128;
// The record is read in pieces of this size.
constexpr std::size_t PieceBytes = 64 << 10;

}  // namespace

KTakenCopies::KTakenCopies(const fs::path& workingFolder)
    : file_(workingFolder.empty() ? fs::path() : workingFolder / FileName) {}

std::optional<KTakenCopies::Identity> KTakenCopies::IdentityOf(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return Identity{path, static_cast<unsigned long long>(status.st_ino),
                  static_cast<long long>(status.st_size),
                  static_cast<long long>(status.st_mtim.tv_sec),
                  static_cast<long long>(status.st_mtim.tv_nsec)};
}

std::vector<KTakenCopies::Identity> KTakenCopies::Read(std::size_t& unread) const {
  std::vector<Identity> taken;
  unread = 0;
  if (file_.empty()) return taken;
  KRegularFile record(file_.string(), KRegularFile::Links::Refused);
  if (!record.IsOpen()) {
    struct stat status {};
    if (::lstat(file_.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
      WriteErrorLog("KTakenCopies::Read '%s' is not a regular file; it is not read", file_.c_str());
    return taken;
  }
  std::string line;
  bool tooLong = false;
  // Parses the gathered line and resets it for the next. The path is the rest of the line after
  // the four numbers, so spaces inside it survive: "12 340 1700 5 /a/b c" gives the path "/a/b c".
  // An empty line counts as unread.
  const auto endLine = [&] {
    std::istringstream fields(line);
    Identity identity;
    std::string path;
    if (!tooLong &&
        (fields >> identity.inode >> identity.size >> identity.seconds >> identity.nanoseconds) &&
        std::getline(fields >> std::ws, path) && !path.empty()) {
      identity.path = path;
      taken.push_back(identity);
    } else {
      ++unread;
    }
    line.clear();
    tooLong = false;
  };
  std::string piece(PieceBytes, '\0');
  std::size_t count = 0;
  // A line may span two pieces, so it gathers in line, which is only cleared at a line's end.
  while (record.Read(piece.data(), piece.size(), count) && count > 0) {
    for (std::size_t at = 0; at < count;) {
      const auto* found =
          static_cast<const char*>(std::memchr(piece.data() + at, '\n', count - at));
      const std::size_t end =
          found != nullptr ? static_cast<std::size_t>(found - piece.data()) : count;
      // Cannot wrap below zero, since line never grows past LineBytes. With 10 bytes of room and
      // 25 found, 10 are kept, tooLong is set and the rest is skipped up to the line break.
      const std::size_t room = LineBytes - line.size();
      line.append(piece, at, std::min(end - at, room));
      if (end - at > room) tooLong = true;
      at = end;
      if (found != nullptr) {
        endLine();
        ++at;
      }
    }
  }
  // The last line may lack its line break.
  if (!line.empty() || tooLong) endLine();
  return taken;
}

std::string KTakenCopies::Write(const std::vector<Identity>& taken) const {
  if (taken.empty()) {
    // Unlinked, a link in its place goes itself and a folder stays.
    if (::unlink(file_.c_str()) == 0 || errno == ENOENT) return {};
    return std::strerror(errno);
  }
  KAtomicFile out(file_.string(), KAtomicFile::Links::Replaced);
  // The path goes last and through string(): streaming the path itself would put it in quotes,
  // which Read would take as part of the name.
  for (const Identity& identity : taken)
    out.Stream() << identity.inode << ' ' << identity.size << ' ' << identity.seconds << ' '
                 << identity.nanoseconds << ' ' << identity.path.string() << '\n';
  if (out.Commit()) return {};
  return out.Reason().empty() ? std::string("it cannot be written") : out.Reason();
}

std::string KTakenCopies::Take(const fs::path& copy) const {
  if (file_.empty()) return "there is no working folder to note it in";
  const std::optional<Identity> identity = IdentityOf(copy);
  if (!identity) return "it is no longer there";
  // A line break would split the entry in two, and neither half would read back as this copy.
  if (copy.string().find('\n') != std::string::npos) return "its name holds a line break";
  std::size_t unread = 0;
  std::vector<Identity> taken = Read(unread);
  taken.push_back(*identity);
  const std::string reason = Write(taken);
  if (reason.empty())
    WriteErrorLog("KTakenCopies::Take '%s' is noted as taken in '%s'", copy.c_str(), file_.c_str());
  else
    WriteErrorLog("KTakenCopies::Take Can not note '%s' as taken in '%s': %s", copy.c_str(),
                  file_.c_str(), reason.c_str());
  return reason;
}

std::vector<fs::path> KTakenCopies::Untaken(const std::vector<fs::path>& copies) const {
  std::size_t unread = 0;
  const std::vector<Identity> recorded = Read(unread);
  // Also the way out without a working folder, so Write is not reached with an empty path.
  if (recorded.empty() && unread == 0) return copies;
  std::vector<Identity> still;
  std::vector<fs::path> removed;
  // A file recorded twice does no harm: once the first line has removed it, the second finds no
  // identity and is dropped.
  for (const Identity& identity : recorded) {
    // Gone, or another file of the same name since.
    if (IdentityOf(identity.path) != identity) continue;
    if (std::find(copies.begin(), copies.end(), identity.path) == copies.end()) {
      WriteErrorLog(
          "KTakenCopies::Untaken '%s' is not a recovered copy in the state folder; its line "
          "leaves '%s' and the file is left as it is",
          identity.path.c_str(), file_.c_str());
      continue;
    }
    if (::unlink(identity.path.c_str()) == 0) {
      WriteErrorLog("KTakenCopies::Untaken removed '%s', taken at an earlier start",
                    identity.path.c_str());
      removed.push_back(identity.path);
      continue;
    }
    still.push_back(identity);
  }
  // Unread lines alone are reason enough to rewrite, as still holds only parsed ones. If 3 lines
  // were read and 1 copy was removed, 2 are written back; when none is left, Write removes the
  // record.
  if (still.size() != recorded.size() || unread != 0) {
    const std::string reason = Write(still);
    if (!reason.empty())
      WriteErrorLog("KTakenCopies::Untaken Can not write '%s': %s", file_.c_str(), reason.c_str());
  }
  std::vector<fs::path> offered;
  for (const fs::path& copy : copies) {
    if (std::find(removed.begin(), removed.end(), copy) != removed.end()) continue;
    const std::optional<Identity> identity = IdentityOf(copy);
    // The whole identity is compared, not the path alone, so a file changed under a recorded name
    // is offered.
    if (identity && std::find(still.begin(), still.end(), *identity) != still.end()) continue;
    offered.push_back(copy);
  }
  return offered;
}
