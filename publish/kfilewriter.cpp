#include "publish/kfilewriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "core/katomicfile.h"
#include "core/kfileproblem.h"
#include "core/klog.h"
#include "core/kprogress.h"
#include "core/kregularfile.h"

namespace {

// The bytes a part writes: its own, or those of the file it copies.
std::uint64_t PartSize(const KFileWriter::Part& part) {
  if (part.copyOf.empty()) return part.bytes.size();
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(part.copyOf, error);
  return error ? 0 : size;
}

// Stores a failure where the caller asked for one; false.
bool Fail(KFileFailure* failure, const std::filesystem::path& path, KFileProblem problem) {
  if (failure != nullptr) *failure = {path.string(), std::move(problem)};
  return false;
}

// The failure of a file that could not be written.
bool FailWriting(KFileFailure* failure, const KAtomicFile& file,
                 const std::filesystem::path& path) {
  return Fail(failure, path, KFileProblem::CannotWrite(file.Reason()));
}

// Copies the regular file `source` into `file` in pieces. False with what
// is wrong with the source in `problem` when it cannot be read; a failed
// write is the file's own error.
bool CopyInto(const std::filesystem::path& source, KAtomicFile& file, KFileProblem& problem) {
  constexpr std::size_t PieceBytes = 1 << 20;
  KRegularFile in;
  if (!in.Open(source.string())) {
    problem = KFileProblem::CannotOpen(KFileProblem::OpeningReason(source.string()));
    return false;
  }
  std::vector<char> piece(PieceBytes);
  for (;;) {
    std::size_t count = 0;
    if (!in.Read(piece.data(), piece.size(), count)) {
      // The read's own reason, before any other call can change it.
      const int error = errno;
      problem = KFileProblem::CannotOpen(std::strerror(error));
      return false;
    }
    if (count == 0) return true;
    if (!file.Write(piece.data(), count)) return false;
  }
}

}  // namespace

bool KFileWriter::Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        KFileFailure* failure) {
  if (path.filename().empty())
    return Fail(failure, path, KFileProblem::CannotWrite("the path names no file"));
  KAtomicFile file(path.string());
  if (file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  return FailWriting(failure, file, path);
}

bool KFileWriter::Write(const std::filesystem::path& path, std::string_view text,
                        KFileFailure* failure) {
  return Write(path,
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()),
               failure);
}

bool KFileWriter::WriteTogether(std::span<const Part> parts, KFileFailure* failure) {
  for (const Part& part : parts)
    if (part.path.filename().empty())
      return Fail(failure, part.path, KFileProblem::CannotWrite("the path names no file"));
  std::uint64_t total = 0;
  for (const Part& part : parts) total += PartSize(part);

  // Every part written whole beside its target; the temporary files go
  // with the writers when one cannot be.
  std::vector<std::unique_ptr<KAtomicFile>> files;
  files.reserve(parts.size());
  std::uint64_t done = 0;
  for (const Part& part : parts) {
    files.push_back(std::make_unique<KAtomicFile>(part.path.string()));
    KAtomicFile& file = *files.back();
    KFileProblem unread;
    const bool filled = part.copyOf.empty() ? file.Write(part.bytes.data(), part.bytes.size())
                                            : CopyInto(part.copyOf, file, unread);
    if (unread.IsSet()) return Fail(failure, part.copyOf, std::move(unread));
    if (!filled || !file.Prepare()) return FailWriting(failure, file, part.path);
    done += PartSize(part);
    if (!KProgress::Step(total == 0 ? 1.0 : static_cast<double>(done) / total)) return false;
  }
  // The last chance to cancel: from here on the parts replace their
  // targets.
  if (!KProgress::Commit()) return false;

  // What each target held, kept beside it until every part is in place, so
  // that a failed rename can put back the targets replaced before it.
  std::vector<std::unique_ptr<KAtomicFile>> kept(parts.size());
  std::vector<bool> hadOld(parts.size(), false);
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::string old;
    hadOld[i] = ReadRegularFile(files[i]->Target(), old,
                                "KFileWriter::WriteTogether Memory error keeping the file");
    if (!hadOld[i]) continue;
    kept[i] = std::make_unique<KAtomicFile>(files[i]->Target());
    if (!kept[i]->Write(old.data(), old.size()) || !kept[i]->Prepare()) kept[i].reset();
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i]->Commit()) continue;
    FailWriting(failure, *files[i], parts[i].path);
    for (std::size_t j = 0; j < i; ++j) {
      const bool back = kept[j] != nullptr
                            ? kept[j]->Commit()
                            : !hadOld[j] && ::unlink(files[j]->Target().c_str()) == 0;
      if (!back)
        WriteErrorLog("KFileWriter::WriteTogether '%s' could not be put back",
                      files[j]->Target().c_str());
    }
    return false;
  }
  return true;
}
