/*
 * Turns what stopped work on a file into a kind and a finished sentence for the user. Factories
 * that take a clause supply the sentence's opening and its full stop, so callers pass bare words,
 * and an empty clause drops out together with its colon or comma. OfOpening and OfReader pick the
 * factory themselves, from the system's answer or from a reader's failure. Text gives the sentence
 * back, and KFileFailure and FileProblemText put the path and the command's own text around it.
 */
#include "core/kfileproblem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/krecordreader.h"

namespace {

// ", in <what>" after a place, when the part is known.
std::string InPart(const std::string& what) { return what.empty() ? "" : ", in " + what; }

// ": <clause>" after a statement, when there is one.
std::string Because(const std::string& clause) { return clause.empty() ? "" : ": " + clause; }

}  // namespace

KFileProblem KFileProblem::CannotOpen(const std::string& reason) {
  return {Kind::CannotOpen, "The file cannot be opened" + Because(reason) + "."};
}

KFileProblem KFileProblem::CannotWrite(const std::string& reason) {
  return {Kind::CannotWrite, "The file cannot be written" + Because(reason) + "."};
}

KFileProblem KFileProblem::CannotWriteInto(const std::string& reason) {
  return {Kind::CannotWrite, "The folder cannot be written into" + Because(reason) + "."};
}

KFileProblem KFileProblem::CannotMakeFolder(const std::string& reason) {
  return {Kind::CannotWrite, "The folder cannot be made" + Because(reason) + "."};
}

std::string KFileProblem::OpeningReason(const std::string& fileName) {
  // Opened as the readers open it: without blocking on a pipe.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::strerror(errno);
  struct stat status {};
  const bool known = ::fstat(fd, &status) == 0;
  // Kept before close, which may set errno itself and so hide why fstat failed.
  const int error = errno;
  ::close(fd);
  if (!known) return std::strerror(error);
  // Opening without an error is not enough, since a folder also opens for reading: the file's type
  // decides.
  if (S_ISREG(status.st_mode)) return {};
  if (S_ISDIR(status.st_mode)) return "it is a folder";
  if (S_ISFIFO(status.st_mode)) return "it is a pipe (FIFO), not a file";
  if (S_ISSOCK(status.st_mode)) return "it is a socket, not a file";
  return "it is a device, not a file";
}

KFileProblem KFileProblem::OfOpening(const std::string& fileName) {
  const std::string reason = OpeningReason(fileName);
  // No reason means the file opens, and the default problem returned has the kind None, so IsSet
  // is false.
  if (reason.empty()) return {};
  return CannotOpen(reason);
}

KFileProblem KFileProblem::EndsEarly(std::int64_t fileSize, const std::string& what) {
  // A size of 1 with "a mesh's faces" gives "The file ends before its data: it stops after 1 byte,
  // in the middle of a mesh's faces."
  std::string text = "The file ends before its data: it stops after " + std::to_string(fileSize) +
                     (fileSize == 1 ? " byte" : " bytes");
  if (!what.empty()) text += ", in the middle of " + what;
  return {Kind::EndsEarly, text + "."};
}

KFileProblem KFileProblem::EndsEarlyBecause(const std::string& clause) {
  return {Kind::EndsEarly, "The file ends before its data" + Because(clause) + "."};
}

KFileProblem KFileProblem::ShorterThanHeader(std::int64_t size, const std::string& format) {
  // The clause follows a colon, so it starts in lower case: 80 and "a binary STL file" end the
  // sentence with "it is 80 bytes long, shorter than the header of a binary STL file."
  return EndsEarlyBecause("it is " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                          " long, shorter than the header of " + format);
}

KFileProblem KFileProblem::NotThisFormat(const std::string& format, const std::string& clause) {
  return {Kind::NotThisFormat, "The file is not " + format + Because(clause) + "."};
}

KFileProblem KFileProblem::DamagedAtByte(std::int64_t offset, const std::string& what) {
  return {Kind::Damaged,
          "The file is damaged at byte " + std::to_string(offset) + InPart(what) + "."};
}

KFileProblem KFileProblem::DamagedAtLine(std::int64_t line, const std::string& what) {
  return {Kind::Damaged,
          "The file is damaged at line " + std::to_string(line) + InPart(what) + "."};
}

KFileProblem KFileProblem::DamagedBecause(const std::string& clause) {
  return {Kind::Damaged, "The file is damaged" + Because(clause) + "."};
}

KFileProblem KFileProblem::OutOfMemory(const KMemoryShortage& shortage) {
  return {Kind::OutOfMemory, shortage.FileText()};
}

KFileProblem KFileProblem::TooLarge(const std::string& clause) {
  return {Kind::TooLarge, "The file is too large" + Because(clause) + "."};
}

KFileProblem KFileProblem::NoMesh() {
  return {Kind::NoMesh, "The file holds no mesh: there is nothing in it to import."};
}

KFileProblem KFileProblem::EmptyMeshes() {
  return {Kind::EmptyMeshes, "The file's meshes are empty: not one of them has a face."};
}

KFileProblem KFileProblem::UnusablePolygons(std::uint64_t count) {
  // Both variants leave a bracket open and end on "corners", because the shared tail below goes on
  // with "are too few" and closes it. A count of 3 reads "none of their 3 polygons can be made
  // into one (their corners are too few, ...".
  const std::string which = count == 1 ? "their only polygon cannot be made into one (its corners"
                                       : "none of their " + std::to_string(count) +
                                             " polygons can be made into one (their corners";
  return {Kind::UnusablePolygons, "The file's meshes make no face: " + which +
                                      " are too few, unknown to the mesh or all in a line)."};
}

KFileProblem KFileProblem::Unsupported(const std::string& sentence) {
  // Stored as it comes, with nothing added, so the caller's sentence brings its own full stop.
  return {Kind::Unsupported, sentence};
}

KFileProblem KFileProblem::NotMade(const std::string& sentence) {
  return {Kind::NotMade, sentence};
}

KFileProblem KFileProblem::OfReader(const KRecordReader& reader, std::int64_t start,
                                    std::int64_t fileSize, const std::string& what) {
  switch (reader.FailureKind()) {
    case KRecordReader::Failure::None:
      return {};
    case KRecordReader::Failure::SourceEnded:
      // The place named is the end of the file, so start and the reader's offset play no part
      // here.
      return EndsEarly(fileSize, what);
    case KRecordReader::Failure::Memory:
      return OutOfMemory(KMemoryShortage::Now());
    case KRecordReader::Failure::Refused:
      break;
  }
  // A refused value ends here. The reader counts from its own beginning, so start turns its offset
  // into one of the whole file: start 84 and offset 50 name byte 134.
  return DamagedAtByte(start + reader.FailureOffset(), what);
}

std::string KFileProblem::Text() const {
  if (kind_ == Kind::None) return "The file could not be read.";
  return text_;
}

std::string FileProblemText(const std::string& text, const std::string& fileName,
                            const KFileProblem& problem) {
  return text + "\n" + KFileFailure{fileName, problem}.Text();
}

std::string KFileFailure::Text() const {
  std::string text = problem.Text();
  // An empty path adds no line, so the text never ends in a bare line break.
  if (!path.empty()) text += "\n" + path;
  return text;
}

std::string FileProblemText(const std::string& text, const std::vector<KFileFailure>& failures) {
  std::string message = text;
  // The first failure follows the command's text directly. Later ones get an empty line before
  // them, because a failure can take two lines itself and would otherwise run into the next.
  for (std::size_t i = 0; i < failures.size(); ++i)
    message += (i == 0 ? "\n" : "\n\n") + failures[i].Text();
  return message;
}
