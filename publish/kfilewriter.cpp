#include "publish/kfilewriter.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <system_error>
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

// Copies the regular file `source` into `file` in pieces. False with the
// reason in `reason` when the source cannot be read; a failed write is the
// file's own error.
bool CopyInto(const std::filesystem::path& source, KAtomicFile& file, std::string& reason) {
  constexpr std::size_t PieceBytes = 1 << 20;
  KRegularFile in;
  if (!in.Open(source.string())) {
    const std::string why = KFileProblem::OpeningReason(source.string());
    reason = source.string() + ": the file cannot be read" + (why.empty() ? "" : ": " + why);
    return false;
  }
  std::vector<char> piece(PieceBytes);
  for (;;) {
    std::size_t count = 0;
    if (!in.Read(piece.data(), piece.size(), count)) {
      // The read's own reason, before any other call can change it.
      const int error = errno;
      reason = source.string() + ": the file cannot be read: " + std::strerror(error);
      return false;
    }
    if (count == 0) return true;
    if (!file.Write(piece.data(), count)) return false;
  }
}

}  // namespace

bool KFileWriter::Write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string* error) {
  if (path.filename().empty()) {
    if (error) *error = path.string() + ": the path names no file";
    return false;
  }
  KAtomicFile file(path.string());
  if (file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  if (error) *error = file.Error();
  return false;
}

bool KFileWriter::Write(const std::filesystem::path& path, std::string_view text,
                        std::string* error) {
  return Write(path,
               std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                             text.size()),
               error);
}

bool KFileWriter::WriteTogether(std::span<const Part> parts, std::string* error) {
  auto fail = [error](const std::string& reason) {
    if (error != nullptr) *error += reason + "\n";
    return false;
  };
  for (const Part& part : parts)
    if (part.path.filename().empty()) return fail(part.path.string() + ": the path names no file");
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
    std::string reason;
    const bool filled = part.copyOf.empty() ? file.Write(part.bytes.data(), part.bytes.size())
                                            : CopyInto(part.copyOf, file, reason);
    if (!filled || !file.Prepare()) return fail(reason.empty() ? file.Error() : reason);
    done += PartSize(part);
    if (!KProgress::Step(total == 0 ? 1.0 : static_cast<double>(done) / total)) return false;
  }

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
    fail(files[i]->Error());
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
