#include "publish/kfilewriter.h"

#include <unistd.h>

#include <memory>

#include "core/katomicfile.h"
#include "core/klog.h"
#include "core/kregularfile.h"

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

bool KFileWriter::WritePair(const std::filesystem::path& firstPath,
                            std::span<const std::uint8_t> firstBytes,
                            const std::filesystem::path& secondPath, std::string_view secondText,
                            std::string* error) {
  auto fail = [error](const std::string& reason) {
    if (error != nullptr) *error += reason + "\n";
    return false;
  };
  for (const std::filesystem::path* path : {&firstPath, &secondPath})
    if (path->filename().empty()) return fail(path->string() + ": the path names no file");
  KAtomicFile first(firstPath.string());
  KAtomicFile second(secondPath.string());
  const bool firstReady = first.Write(firstBytes.data(), firstBytes.size()) && first.Prepare();
  const bool secondReady = second.Write(secondText.data(), secondText.size()) && second.Prepare();
  if (!firstReady || !secondReady) {
    // Neither target was touched; the temporary files go with the writers.
    if (!firstReady) fail(first.Error());
    if (!secondReady) fail(second.Error());
    return false;
  }
  // What the first target held, kept beside it until the second is in
  // place, so that a failed second rename can put it back.
  std::string old;
  const bool hadOld =
      ReadRegularFile(first.Target(), old, "KFileWriter::WritePair Memory error keeping the file");
  std::unique_ptr<KAtomicFile> keep;
  if (hadOld) {
    keep = std::make_unique<KAtomicFile>(first.Target());
    if (!keep->Write(old.data(), old.size()) || !keep->Prepare()) keep.reset();
  }
  if (!first.Commit()) {
    fail(first.Error());
    return false;
  }
  if (second.Commit()) return true;
  fail(second.Error());
  if (keep != nullptr ? !keep->Commit() : !hadOld && ::unlink(first.Target().c_str()) != 0)
    WriteErrorLog("KFileWriter::WritePair '%s' could not be put back", first.Target().c_str());
  return false;
}
