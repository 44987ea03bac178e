#include "core/katomicfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <streambuf>
#include <vector>

#include "core/klog.h"

namespace {

// Symbolic links are followed this many times at most (the system's own
// limit for a path), so a loop of links ends.
constexpr int MaxLinks = 40;
// ".~" and the six characters mkstemp fills in.
constexpr std::size_t MarkerBytes = 8;
// "~" and eight hexadecimal digits of the name's hash.
constexpr std::size_t HashBytes = 9;

// The path with every symbolic link of its last part followed; false
// (errno set) for a loop of links or a link that cannot be read.
bool FollowLinks(const std::string& path, std::string& target) {
  target = path;
  for (int step = 0; step < MaxLinks; ++step) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::vector<char> link(PATH_MAX + 1);
    const ssize_t size = ::readlink(target.c_str(), link.data(), link.size());
    if (size < 0) return false;
    if (static_cast<std::size_t>(size) >= link.size()) {
      errno = ENAMETOOLONG;
      return false;
    }
    const std::string to(link.data(), static_cast<std::size_t>(size));
    const std::size_t slash = target.find_last_of('/');
    if (to.starts_with('/') || slash == std::string::npos)
      target = to;
    else
      target = target.substr(0, slash + 1) + to;
  }
  errno = ELOOP;
  return false;
}

bool IsTemporaryOf(const std::string& name, const std::string& stem) {
  if (name.size() != stem.size() + MarkerBytes || !name.starts_with(stem)) return false;
  if (name.compare(stem.size(), 2, ".~") != 0) return false;
  for (std::size_t i = stem.size() + 2; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// Whether the user may replace the file: the system's answer, and for the
// superuser, whom the system lets write anything, a write bit of the file.
bool MayWrite(const std::string& path, const struct stat& status) {
  if (::access(path.c_str(), W_OK) != 0) return false;
  return ::geteuid() != 0 || (status.st_mode & 0222) != 0;
}

}  // namespace

// The stream's buffer: a block of memory that goes to the file when full.
class KAtomicFile::Buffer : public std::streambuf {
 public:
  explicit Buffer(KAtomicFile& owner) : owner_(owner), block_(BlockSize) {
    setp(block_.data(), block_.data() + block_.size());
  }

  bool Drain() {
    const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    setp(block_.data(), block_.data() + block_.size());
    return pending == 0 || owner_.Write(block_.data(), pending);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }

  std::streamsize xsputn(const char_type* data, std::streamsize count) override {
    // Large writes go past the block, after what it holds.
    if (count >= epptr() - pptr()) {
      if (!Drain() || !owner_.Write(data, static_cast<std::size_t>(count))) return 0;
      return count;
    }
    std::memcpy(pptr(), data, static_cast<std::size_t>(count));
    pbump(static_cast<int>(count));
    return count;
  }

  int sync() override { return Drain() ? 0 : -1; }

 private:
  static constexpr std::size_t BlockSize = 1 << 16;

  KAtomicFile& owner_;
  std::vector<char> block_;
};

KAtomicFile::KAtomicFile(const std::string& path, Links links) : path_(path), links_(links) {
  // Writes into the stream of a file that could not be made go nowhere.
  Open();
  buffer_ = std::make_unique<Buffer>(*this);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
}

KAtomicFile::~KAtomicFile() { Discard(); }

std::string KAtomicFile::TemporaryStem(const std::string& name, std::size_t nameLimit) {
  if (name.size() + MarkerBytes <= nameLimit) return name;
  // FNV-1a over the whole name, so that two long names that share their
  // start keep temporary names of their own.
  std::uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  char digits[HashBytes + 1];
  std::snprintf(digits, sizeof digits, "~%08x", static_cast<unsigned>(hash));
  std::size_t keep = nameLimit > MarkerBytes + HashBytes ? nameLimit - MarkerBytes - HashBytes : 0;
  if (keep > name.size()) keep = name.size();
  // Not inside a character of several bytes.
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + digits;
}

bool KAtomicFile::Open() {
  if (links_ == Links::Replaced)
    target_ = path_;
  else if (!FollowLinks(path_, target_))
    return Fail("KAtomicFile::Open following the link", errno);
  const std::size_t slash = target_.find_last_of('/');
  folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return Refuse("the path names no file");

  // A link that is replaced itself is no file whose permissions the new one
  // takes.
  struct stat old {};
  const bool found = ::lstat(target_.c_str(), &old) == 0;
  const bool replacing = found && !S_ISLNK(old.st_mode);
  if (replacing) {
    if (!S_ISREG(old.st_mode)) return Refuse("it is not a regular file; it is not replaced");
    if (!MayWrite(target_, old)) return Refuse("the file is read-only; it is not replaced");
  } else if (!found && errno != ENOENT) {
    return Fail("KAtomicFile::Open looking at the file", errno);
  }

  const long limit = ::pathconf(folder_.c_str(), _PC_NAME_MAX);
  const std::string stem =
      TemporaryStem(name, limit > 0 ? static_cast<std::size_t>(limit) : std::size_t{255});
  RemoveStaleTemporaries(folder_, stem);

  std::string temporary =
      (slash == std::string::npos ? "" : target_.substr(0, slash + 1)) + stem + ".~XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return Fail("KAtomicFile::Open making the temporary file", errno);
  temporary_ = temporary;
  // Held until the file has replaced the target: a temporary file nobody
  // holds is a stale one.
  ::flock(fd, LOCK_EX | LOCK_NB);
  if (replacing) {
    // The owner is kept where the system lets us (the superuser), the group
    // where we belong to it; otherwise the file becomes ours.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    ::fchmod(fd, old.st_mode & 07777);
  } else {
    // mkstemp makes the file for its owner alone; a new target gets the
    // permissions of any new file.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
  }
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    Fail("KAtomicFile::Open opening the temporary file", errno);
    ::close(fd);
    ::unlink(temporary_.c_str());
    return false;
  }
  return true;
}

void KAtomicFile::RemoveStaleTemporaries(const std::string& folder, const std::string& stem) const {
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryOf(name, stem)) continue;
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    // Only a regular file that no writer holds, still under that name.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
      if (::unlink(path.c_str()) == 0)
        WriteErrorLog(
            "KAtomicFile::RemoveStaleTemporaries removed the temporary file '%s' of an earlier "
            "save",
            path.c_str());
      else
        WriteErrorLog(
            "KAtomicFile::RemoveStaleTemporaries can not remove the temporary file '%s': %s",
            path.c_str(), std::strerror(errno));
    }
    ::close(fd);
  }
  ::closedir(listing);
}

bool KAtomicFile::Fail(const char* step, int error) {
  if (error == 0) error = EIO;
  if (error_.empty()) {
    reason_ = std::strerror(error);
    error_ = path_ + ": " + reason_;
    WriteErrorLog("%s '%s': %s", step, target_.empty() ? path_.c_str() : target_.c_str(),
                  std::strerror(error));
  }
  return false;
}

bool KAtomicFile::Refuse(const std::string& reason) {
  if (error_.empty()) {
    reason_ = reason;
    error_ = path_ + ": " + reason_;
    WriteErrorLog("KAtomicFile::Refuse '%s': %s", target_.c_str(), reason.c_str());
  }
  return false;
}

void KAtomicFile::Discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(temporary_.c_str());
  }
  if (prepared_) {
    // Prepared but never committed.
    ::unlink(temporary_.c_str());
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    prepared_ = false;
  }
}

bool KAtomicFile::Write(const void* data, std::size_t size) {
  if (file_ == nullptr || !error_.empty()) return false;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size)
    return Fail("KAtomicFile::Write writing the temporary file", errno);
  return true;
}

bool KAtomicFile::Prepare() {
  if (prepared_) return true;
  if (file_ == nullptr) return false;
  bool ok = buffer_->Drain() && error_.empty();
  if (ok && std::fflush(file_) != 0)
    ok = Fail("KAtomicFile::Prepare writing the temporary file", errno);
  if (ok && ::fsync(::fileno(file_)) != 0)
    ok = Fail("KAtomicFile::Prepare syncing the temporary file", errno);
  if (!ok) {
    Discard();
    return false;
  }
  // The lock stays (on a second descriptor of the same open file) until
  // the rename is done.
  lock_ = ::dup(::fileno(file_));
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  prepared_ = true;
  if (!closed) {
    Fail("KAtomicFile::Prepare closing the temporary file", closeError);
    Discard();
    return false;
  }
  return true;
}

bool KAtomicFile::Commit() {
  if (!Prepare()) return false;
  const auto finish = [this](bool result) {
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
    prepared_ = false;
    return result;
  };
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    Fail("KAtomicFile::Commit replacing the file", errno);
    ::unlink(temporary_.c_str());
    return finish(false);
  }
  // The new name reaches the disk with the folder. The file is in place
  // whatever happens here; a failure only leaves the rename to the system's
  // own schedule, so it is logged and the save stands.
  const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 || ::fsync(folder) != 0)
    WriteErrorLog("KAtomicFile::Commit syncing the folder '%s': %s", folder_.c_str(),
                  std::strerror(errno));
  if (folder >= 0) ::close(folder);
  return finish(true);
}
