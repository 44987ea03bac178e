#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The record of the recovered copies that an answer at a start took (moved
// into the working folder, or deleted) but that could not be removed from
// the state folder (one on a read-only file system): ".Ombrisk3D taken
// copies" in the working folder, which every start reads, so that none is
// offered again, and which it clears of the copies that are gone or can be
// removed by then. A copy is known by its path, inode, size and time, so
// that a later copy of the same name is not taken for it; a line is
// "<inode> <size> <seconds> <nanoseconds> <path>".
//
// The record touches nothing but the copies it is given, which are the
// state folder's own (KSceneRecovery::Kept): a line is acted on only when
// its path is one of them and names a regular file of the same identity.
// Any other line is dropped from the record, and the file it names is left
// as it is. The record is read without following a link (a link, or
// anything but a regular file, in its place is not read), and written as a
// file of its own that replaces its name whole: a link there is replaced
// itself, never what it points to, and a folder or another file that is no
// regular file refuses the writing, with the reason.
class KTakenCopies {
 public:
  // The record of the working folder; none without one.
  explicit KTakenCopies(const std::filesystem::path& workingFolder);

  // The record's path; empty without a working folder.
  const std::filesystem::path& File() const { return file_; }

  // Notes the copy as taken; the reason it cannot be, empty when it is.
  std::string Take(const std::filesystem::path& copy) const;

  // Of the state folder's copies, those not taken, once the record is
  // cleared: the taken copies that can be removed now are removed, and the
  // lines of those and of anything else but a copy still there leave it.
  std::vector<std::filesystem::path> Untaken(
      const std::vector<std::filesystem::path>& copies) const;

 private:
  // A copy as its line names it.
  struct Identity {
    std::filesystem::path path;
    unsigned long long inode = 0;
    long long size = 0;
    long long seconds = 0;
    long long nanoseconds = 0;
    bool operator==(const Identity&) const = default;
  };
  // The file's identity: none when it is not there or no regular file (a
  // link is not followed).
  static std::optional<Identity> IdentityOf(const std::filesystem::path& path);

  // The lines that name a copy; unread counts the others.
  std::vector<Identity> Read(std::size_t& unread) const;
  // Writes the record whole (none when it is empty); the reason it could
  // not be written, empty when it was.
  std::string Write(const std::vector<Identity>& taken) const;

  std::filesystem::path file_;
};
