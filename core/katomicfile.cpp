#include "core/katomicfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <streambuf>
#include <vector>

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

KAtomicFile::KAtomicFile(const std::string& path) : path_(path), temporary_(path + ".XXXXXX") {
  const int fd = ::mkstemp(temporary_.data());
  if (fd < 0) {
    Fail(errno);
    return;
  }
  // mkstemp makes the file for its owner alone; the target gets the
  // permissions of any new file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    Fail(errno);
    ::close(fd);
    ::unlink(temporary_.c_str());
    return;
  }
  buffer_ = std::make_unique<Buffer>(*this);
  stream_ = std::make_unique<std::ostream>(buffer_.get());
}

KAtomicFile::~KAtomicFile() { Discard(); }

bool KAtomicFile::Fail(int error) {
  if (error_.empty()) error_ = path_ + ": " + std::strerror(error != 0 ? error : EIO);
  return false;
}

void KAtomicFile::Discard() {
  if (file_ == nullptr) return;
  std::fclose(file_);
  file_ = nullptr;
  ::unlink(temporary_.c_str());
}

bool KAtomicFile::Write(const void* data, std::size_t size) {
  if (file_ == nullptr || !error_.empty()) return false;
  if (size != 0 && std::fwrite(data, 1, size, file_) != size) return Fail(errno);
  return true;
}

bool KAtomicFile::Commit() {
  if (file_ == nullptr) return false;
  bool ok = buffer_->Drain() && error_.empty();
  if (ok && std::fflush(file_) != 0) ok = Fail(errno);
  if (ok && ::fsync(::fileno(file_)) != 0) ok = Fail(errno);
  if (!ok) {
    Discard();
    return false;
  }
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) {
    Fail(errno);
    ::unlink(temporary_.c_str());
    return false;
  }
  if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    Fail(errno);
    ::unlink(temporary_.c_str());
    return false;
  }
  return true;
}
