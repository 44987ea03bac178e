#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/kmemoryshortage.h"

class KRecordReader;

// What is wrong with a file that could not be opened, saved or imported, in
// the words its user is told; the daily log keeps the reader's own lines. A
// reader that stops says which of the kinds below stopped it and where, and
// the window shows the sentence under its message, with the file's name.
class KFileProblem {
 public:
  enum class Kind {
    None,              // nothing was found wrong (or the reader did not say)
    CannotOpen,        // the file is missing, unreadable or no regular file
    CannotWrite,       // the file cannot be written (it stays as it was)
    EndsEarly,         // the file ends before the data it announces
    NotThisFormat,     // the file is not of the format it was taken for
    Damaged,           // a value or a structure at a known place is wrong
    OutOfMemory,       // the file needs more memory than the process may take
    TooLarge,          // the file holds more than the program takes at once
    NoMesh,            // a model file that holds no mesh at all
    EmptyMeshes,       // a model file whose meshes hold no face
    UnusablePolygons,  // a model file whose polygons all make no face
    Unsupported,       // a whole file holding what the program does not take
    NotMade,           // what was to be written could not be made
  };

  KFileProblem() = default;

  // The file cannot be opened; reason is the system's ("No such file or
  // directory").
  static KFileProblem CannotOpen(const std::string& reason);
  // The file cannot be written; reason is the system's ("Permission
  // denied") or the writer's.
  static KFileProblem CannotWrite(const std::string& reason);
  // The folder cannot be written into, or cannot be made; reason is the
  // system's ("Permission denied") or says what stands in the way.
  static KFileProblem CannotWriteInto(const std::string& reason);
  static KFileProblem CannotMakeFolder(const std::string& reason);
  // What stops the file from being opened for reading (missing, not
  // allowed, a folder or a device); none when it opens as a regular file.
  static KFileProblem OfOpening(const std::string& fileName);
  // The reason of OfOpening by itself, for a log line ("No such file or
  // directory", "it is a pipe (FIFO), not a file"); empty when the file
  // opens as a regular file.
  static std::string OpeningReason(const std::string& fileName);
  // The file ends at byte fileSize, before its data; what names the part
  // that it cuts ("a mesh's faces"), when known.
  static KFileProblem EndsEarly(std::int64_t fileSize, const std::string& what = {});
  // The file ends before its data, told by a clause of the reader's own
  // ("it holds 10 of the 20 triangles its header announces").
  static KFileProblem EndsEarlyBecause(const std::string& clause);
  // The file, of size bytes, ends inside the header of format, named with
  // its article ("a binary STL file").
  static KFileProblem ShorterThanHeader(std::int64_t size, const std::string& format);
  // The file is not what format names, with its article ("a binary STL
  // file"); clause says what it is instead, when known.
  static KFileProblem NotThisFormat(const std::string& format, const std::string& clause = {});
  // Damaged at byte offset or at line of a text file; what names the part.
  static KFileProblem DamagedAtByte(std::int64_t offset, const std::string& what = {});
  static KFileProblem DamagedAtLine(std::int64_t line, const std::string& what = {});
  // Damaged, told by a clause of the reader's own, in its decoder's words
  // where it gave any ("the PNG decoder reports \"IDAT: CRC error\"").
  static KFileProblem DamagedBecause(const std::string& clause);
  // Needs more memory than there is: the sentence names what is short
  // (the process's limit of address space or data size, its control
  // group's limit or the machine's memory) with its size, and what the
  // work would take where the refusing place knew it.
  static KFileProblem OutOfMemory(const KMemoryShortage& shortage);
  // Holds more than the program takes at once, whatever the memory: clause
  // names the program's own limit ("it holds more than 200000000 vertices
  // and faces, the most one import reads").
  static KFileProblem TooLarge(const std::string& clause);
  static KFileProblem NoMesh();
  static KFileProblem EmptyMeshes();
  // Meshes that came out empty because not one of the file's polygons (count
  // of them) could be made into a face.
  static KFileProblem UnusablePolygons(std::uint64_t count);
  // A file that is whole and of its format but holds what the program does
  // not take, in a sentence of its own ("Unsupported image format (use 24
  // bits or 32 bits image)").
  static KFileProblem Unsupported(const std::string& sentence);
  // What was to be written into the file could not be made, in the maker's
  // own sentence ("Cannot find method").
  static KFileProblem NotMade(const std::string& sentence);

  // The failure of a reader over the file: the file ended before the field
  // (at fileSize bytes), memory ran out, or it is damaged at the field,
  // which lies start bytes into the file plus the reader's offset; what
  // names the part being read. None when the reader did not fail.
  static KFileProblem OfReader(const KRecordReader& reader, std::int64_t start,
                               std::int64_t fileSize, const std::string& what = {});

  Kind GetKind() const { return kind_; }
  bool IsSet() const { return kind_ != Kind::None; }
  // The sentence for the user; a general one when nothing was said.
  std::string Text() const;

 private:
  KFileProblem(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

  Kind kind_ = Kind::None;
  std::string text_;
};

// The message of a failed command on a file: the command's own text, what
// is wrong with the file in the user's words, and the file's name, each on
// a line of its own.
std::string FileProblemText(const std::string& text, const std::string& fileName,
                            const KFileProblem& problem);

// A file that a step over several files could not open, make or write, and
// what is wrong with it.
struct KFileFailure {
  std::string path;
  KFileProblem problem;

  bool IsSet() const { return problem.IsSet(); }
  // The sentence and then the file's name, on a line each.
  std::string Text() const;
};

// The message of a failed command over several files: the command's own
// text, then each failure's sentence and file, a paragraph each.
std::string FileProblemText(const std::string& text, const std::vector<KFileFailure>& failures);
