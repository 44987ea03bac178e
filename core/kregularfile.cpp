/*
 * Reads regular files through a raw descriptor, in pieces or whole into memory. The free functions
 * each open a local KRegularFile, whose destructor closes the descriptor on every return path. The
 * whole-file readers size their buffer from the size taken at opening, fill it with a single Read,
 * cut it to the count that arrived and only then move it into the caller's bytes.
 */
#include "core/kregularfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/kmemory.h"

bool KRegularFile::Open(const std::string& fileName, Links links) {
  Close();
  // Non-blocking, so that opening a pipe that nobody writes returns at
  // once; the type is then checked on the descriptor.
  fd_ = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                     (links == Links::Refused ? O_NOFOLLOW : 0));
  // Close has already zeroed the size and the read count, so a failed open leaves a plain closed
  // object.
  if (fd_ < 0) return false;
  struct stat status {};
  if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close();
    return false;
  }
  size_ = static_cast<std::int64_t>(status.st_size);
  return true;
}

void KRegularFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  read_ = 0;
}

bool KRegularFile::Read(void* data, std::size_t size, std::size_t& count) {
  count = 0;
  auto* out = static_cast<char*>(data);
  // One read call may give less than asked: for 100 bytes, a first call that gives 60 is followed
  // by one for 40 at out + 60.
  while (count < size) {
    const ::ssize_t n = ::read(fd_, out + count, size - count);
    if (n < 0) {
      // A signal came before any byte was moved, so the same request is repeated.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    count += static_cast<std::size_t>(n);
    // A file that grows can push this past size_; Left then gives 0.
    read_ += n;
  }
  return true;
}

bool ReadRegularFileHead(const std::string& fileName, void* data, std::size_t size,
                         std::size_t& count, std::int64_t* fileSize) {
  count = 0;
  KRegularFile file(fileName);
  if (!file.IsOpen()) return false;
  // Set before the read, so it holds the size even when the read fails.
  if (fileSize != nullptr) *fileSize = file.Size();
  return file.Read(data, size, count);
}

bool ReadRegularFile(const std::string& fileName, std::string& bytes, const char* memoryMessage,
                     std::int64_t maxSize) {
  KRegularFile file(fileName);
  if (!file.IsOpen() || file.Size() < 0 || file.Size() > maxSize) return false;
  std::string data;
  if (!AllocateOrLog(memoryMessage, [&] {
        // Reserving first lets the advice reach the pages before resize writes zeros into them.
        data.reserve(static_cast<std::size_t>(file.Size()));
        AdviseLargePages(data.data(), data.capacity());
        data.resize(static_cast<std::size_t>(file.Size()));
      }))
    return false;
  std::size_t count = 0;
  if (!file.Read(data.data(), data.size(), count)) return false;
  // A file that shrank while it was read gives what it held.
  data.resize(count);
  bytes = std::move(data);
  return true;
}

KFileBytes& KFileBytes::operator=(KFileBytes&& other) noexcept {
  if (this != &other) {
    // The source's size goes to 0 with its pointer, so it never claims bytes it no longer owns.
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void KFileBytes::Reset() {
  data_.reset();
  size_ = 0;
}

bool KFileBytes::Allocate(std::size_t capacity) {
  // The old room is freed before the new is requested, so the two are never held together.
  Reset();
  data_ = MakeArrayOrNull<char>(capacity);
  if (data_ == nullptr) return false;
  // A large file's room is offered large pages and mapped in at once
  // before the read fills it.
  AdviseLargePages(data_.get(), capacity);
  PrefaultPages(data_.get(), capacity);
  size_ = capacity;
  return true;
}

bool ReadRegularFile(const std::string& fileName, KFileBytes& bytes, const char* memoryMessage,
                     std::int64_t maxSize) {
  KRegularFile file(fileName);
  if (!file.IsOpen() || file.Size() < 0 || file.Size() > maxSize) return false;
  KFileBytes data;
  if (!data.Allocate(static_cast<std::size_t>(file.Size()))) {
    WriteErrorLog("%s", memoryMessage);
    return false;
  }
  std::size_t count = 0;
  if (!file.Read(data.data(), data.size(), count)) return false;
  // A file that shrank while it was read gives what it held.
  data.Shrink(count);
  bytes = std::move(data);
  return true;
}
