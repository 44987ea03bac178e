/*
 * Reads a COLLADA document into flat records and then builds scene objects from them. Load parses
 * the file into document_, which CheckFormat leaves in place for a Read of the same name.
 * ReadDocument walks from the scene element through nodes and library references; the walk makes
 * no scene objects but appends materials, mesh parts and steps that refer to each other by index,
 * with a group after its members. BuildScene then runs the steps in order, once, and only after a
 * successful read. Budgets and a nesting limit bound the walk, and place_ holds the element last
 * entered, so a failure can name its line.
 */
#include "import/kimportcollada.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>

#include "core/kfileutils.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kregularfile.h"
#include "import/kimportname.h"
#include "import/kimportscenebuilder.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kmaterialparameters.h"
#include "primitives/kgeometryresourcegeometrycreator.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// ' ', or '\t', '\n', '\v', '\f' and '\r', which follow each other.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The token at position (whitespace skipped first) as [begin, end); false
// when only whitespace is left.
bool NextToken(const char*& position, const char*& begin, const char*& end) {
  while (IsSpace(*position)) ++position;
  // At the end of the text only position has moved: it stands on the zero byte, begin and end are
  // untouched, and another call gives the same answer.
  if (*position == '\0') return false;
  begin = position;
  end = position;
  while (*end != '\0' && !IsSpace(*end)) ++end;
  // from_chars takes no plus sign, so it is stepped over and "+5" is read as "5". A lone "+" stays
  // as it is, and from_chars then finds no number in it.
  if (*begin == '+' && end - begin > 1) ++begin;
  return true;
}

// Exact powers of ten as doubles: 10^22 is the largest one a double holds
// exactly.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a plain decimal token at begin (an optional minus, digits
// with an optional point, an optional exponent, then whitespace or the
// end), for the tokens where one product or quotient of exact doubles gives
// it: at most 19 digits making an integer up to 2^53, scaled by a power of
// ten up to 10^22 either way. Each operand is then exact and the operation
// rounds once, so the result is the correctly rounded double that
// from_chars gives. The token's end, or null for any other token, which
// from_chars reads instead.
const char* ReadPlainDecimal(const char* begin, double& value) {
  // Goes over the token once without knowing its end; the caller has already skipped the white
  // space before it. For "-12.50" the mantissa becomes 1250 with 4 digits and a scale of -2, so
  // the result is 1250 / 100 = 12.5, negated to -12.5.
  const char* at = begin;
  const bool negative = *at == '-';
  if (negative) ++at;
  std::uint64_t mantissa = 0;
  int digits = 0;
  int scale = 0;
  for (; *at >= '0' && *at <= '9'; ++at, ++digits)
    mantissa = 10 * mantissa + static_cast<unsigned>(*at - '0');
  // Digits behind the point go into the same mantissa, and each lowers the scale by one. Either
  // side of the point may be empty as long as the other has a digit: ".5" and "5." pass, while a
  // lone "." leaves digits at 0 and is turned down.
  if (*at == '.') {
    for (++at; *at >= '0' && *at <= '9'; ++at, ++digits, --scale)
      mantissa = 10 * mantissa + static_cast<unsigned>(*at - '0');
  }
  // More digits than 19 may have wrapped the mantissa: from_chars reads them.
  if (digits == 0 || digits > 19) return nullptr;
  if (*at == 'e' || *at == 'E') {
    ++at;
    const bool down = *at == '-';
    if (*at == '-' || *at == '+') ++at;
    int exponent = 0;
    int exponentDigits = 0;
    // At most four digits are taken, so the exponent stays below 10000 and cannot overflow. A
    // fifth digit leaves at standing on it, and the separator test below then hands the token to
    // from_chars.
    for (; *at >= '0' && *at <= '9' && exponentDigits < 4; ++at, ++exponentDigits)
      exponent = 10 * exponent + (*at - '0');
    if (exponentDigits == 0) return nullptr;
    scale += down ? -exponent : exponent;
  }
  // The scale tested here joins the point and the exponent: "1.5e3" has mantissa 15 and scale -1 +
  // 3 = 2, giving 15 * 100 = 1500. The range test must come before the table is used, since
  // PowersOfTen has entries for 0 to 22 only.
  if ((*at != '\0' && !IsSpace(*at)) || mantissa > (std::uint64_t{1} << 53) || scale < -22 ||
      scale > 22)
    return nullptr;
  double result = static_cast<double>(mantissa);
  if (scale < 0)
    result /= PowersOfTen[-scale];
  else
    result *= PowersOfTen[scale];
  // The sign is put on the double and not on the integer, so "-0" gives a negative zero, as
  // from_chars does.
  value = negative ? -result : result;
  return at;
}

// A name or reference of the document as the log and the scene take it.
std::string Shown(const char* text) { return CleanImportName(text == nullptr ? "" : text); }

const XMLElement* First(const XMLElement* parent, const char* name) {
  return parent->FirstChildElement(name);
}

// The first child element of that name; null, with the message logged, when
// there is none.
const XMLElement* Required(const XMLElement* parent, const char* name, const char* message) {
  const XMLElement* element = First(parent, name);
  if (element == nullptr) WriteErrorLog("%s", message);
  return element;
}

// The element of a library that a reference names: the root's first child
// named library, then over its children named kind. Null (logged) when the
// library, its first element or the named one is missing; notFound holds the
// reference's place as "%s". The children's ids are indexed in ids on the
// library's first use (keyed by its first element of the kind), each id by
// its first element, as a walk over them would find it.
const XMLElement* FindInLibrary(KImportCollada::LibraryIds& ids, const XMLElement* root,
                                const char* library, const char* kind, const char* reference,
                                const char* noLibrary, const char* noElement,
                                const std::string& notFound) {
  const XMLElement* folder = root->FirstChildElement(library);
  if (folder == nullptr) {
    WriteErrorLog("%s", noLibrary);
    return nullptr;
  }
  const XMLElement* first = folder->FirstChildElement(kind);
  if (first == nullptr) {
    WriteErrorLog("%s", noElement);
    return nullptr;
  }
  const XMLElement* found = nullptr;
  if (reference != nullptr && reference[0] != '\0') {
    // try_emplace makes an empty index on the first lookup in this library and reports that
    // through added; later lookups go straight to the find below. The keys are elements of the
    // parsed document, so the index is good for that document only, and Clear empties it before
    // the next one is walked.
    auto [index, added] = ids.try_emplace(first);
    if (added) {
      for (const XMLElement* e = first; e != nullptr; e = e->NextSiblingElement(kind))
        if (const char* id = e->Attribute("id")) index->second.try_emplace(id, e);
    }
    // The reference is written as "#id" while the id attribute has no "#", so the search starts at
    // the second character: "#Box" looks up "Box". The test above for an empty reference keeps
    // this from stepping past the zero byte.
    if (auto at = index->second.find(reference + 1); at != index->second.end()) found = at->second;
  }
  // A null or empty reference ends here too, since it was never looked up. Shown takes null, so
  // the message can be made in each of these cases.
  if (found == nullptr) {
    std::string line = notFound;
    line.replace(line.find("%s"), 2, Shown(reference));
    WriteErrorLog("%s", line.c_str());
  }
  return found;
}

// count floats of an element's text into values; a missing number keeps
// what values held. False (logged) for a token that is no number.
bool ReadValues(const XMLElement* element, float* values, int count) {
  // GetText gives null for an element without text; ReadFloat then answers End at once and values
  // stays as the caller set it. With {0, 0, 0} and a count of 3, the text "1 2" leaves {1, 2, 0},
  // so the caller's starting values are the defaults for a short list.
  const char* position = element->GetText();
  for (int i = 0; i < count; ++i) {
    const KImportCollada::Number read = KImportCollada::ReadFloat(position, values[i]);
    if (read == KImportCollada::Number::End) break;
    if (read == KImportCollada::Number::Bad) {
      WriteErrorLog("KImportCollada bad number in %s", element->Name());
      return false;
    }
  }
  return true;
}

// The element at the end of a chain of first children, when it has text.
const XMLElement* TextAt(const XMLElement* element, const char* first, const char* second) {
  // Takes null as its start and gives null for each gap on the way: a missing first or second
  // element, or one without text. The callers treat null as a value the document does not set, not
  // as a failure.
  if (element == nullptr) return nullptr;
  element = element->FirstChildElement(first);
  if (element == nullptr) return nullptr;
  element = element->FirstChildElement(second);
  if (element == nullptr || element->GetText() == nullptr) return nullptr;
  return element;
}

}  // namespace

KImportCollada::KImportCollada() = default;
KImportCollada::~KImportCollada() = default;

// Reads one integer in up to three ways: the quick pass below, the same sum over a token whose
// bounds NextToken has found, and at last from_chars. On Value, position stands just behind the
// token. On End it stands on the zero byte, or stays null if it was null. On Bad it has not moved,
// and value is written only together with Value.
KImportCollada::Number KImportCollada::ReadInt(const char*& position, int& value) {
  if (position == nullptr) return Number::End;
  {
    // The common token, a minus and up to nine digits then a separator or
    // the end, is summed in the one pass that finds its end.
    const char* at = position;
    while (IsSpace(*at)) ++at;
    const bool negative = *at == '-';
    const char* const digits = at + (negative ? 1 : 0);
    int sum = 0;
    // Nine digits cannot overflow an int, as 999999999 is below 2147483647. For "-12 7" the sum is
    // 12, value becomes -12 and position stands on the space. A tenth digit ends the loop with at
    // still on a digit, so the test below fails and the slower way reads the token.
    for (at = digits; at - digits < 9 && *at >= '0' && *at <= '9'; ++at)
      sum = 10 * sum + (*at - '0');
    if (at != digits && (*at == '\0' || IsSpace(*at))) {
      value = negative ? -sum : sum;
      position = at;
      return Number::Value;
    }
  }
  const char* begin = nullptr;
  const char* end = nullptr;
  const char* at = position;
  if (!NextToken(at, begin, end)) {
    position = at;
    return Number::End;
  }
  // A sign and up to nine digits, the form of nearly every index, are summed
  // here; from_chars gives them the same value.
  const char* digits = begin + (*begin == '-' ? 1 : 0);
  // A token with a plus sign gets its value here: the quick pass stopped at the "+", NextToken has
  // stepped over it, and "+7" now sums to 7. The token's end is known by now, so the loop has to
  // reach it exactly; if it does not, from_chars decides.
  if (end - digits >= 1 && end - digits <= 9) {
    int sum = 0;
    const char* at = digits;
    for (; at != end && *at >= '0' && *at <= '9'; ++at) sum = 10 * sum + (*at - '0');
    if (at == end) {
      value = digits == begin ? sum : -sum;
      position = end;
      return Number::Value;
    }
  }
  // Parsed wider than an int so that the range can be tested before the conversion: "3000000000"
  // fits a long long but not an int and gives Bad, while "1234567890" passes. A number too long
  // even for a long long comes back from from_chars as an error.
  long long parsed = 0;
  const auto result = std::from_chars(begin, end, parsed);
  if (result.ec != std::errc{} || parsed < std::numeric_limits<int>::min() ||
      parsed > std::numeric_limits<int>::max())
    return Number::Bad;
  value = static_cast<int>(parsed);
  position = end;
  return Number::Value;
}

// Tries ReadPlainDecimal first and turns to NextToken and from_chars for what that one declines.
// position and value follow the same rules as in ReadInt: a Bad token leaves both as they were.
KImportCollada::Number KImportCollada::ReadFloat(const char*& position, float& value) {
  if (position == nullptr) return Number::End;
  const char* at = position;
  while (IsSpace(*at)) ++at;
  double parsed = 0.0;
  // The token's end is found by the pass that reads a plain decimal.
  const char* end = *at == '\0' ? nullptr : ReadPlainDecimal(at, parsed);
  // A null end has two causes. Either only white space was left, which NextToken reports as the
  // end, or the token is not one for the quick way, such as "1e30" with its scale above 22 or "+2"
  // with its sign.
  if (end == nullptr) {
    const char* begin = nullptr;
    if (!NextToken(at, begin, end)) {
      position = at;
      return Number::End;
    }
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc{}) return Number::Bad;
  }
  // from_chars also accepts "inf" and "nan", and a double reaches further than a float: "1e39" is
  // finite here but above the largest float, about 3.4e38. All of these give Bad, so the cast
  // below stays within a float's range and no infinite coordinate gets into the lists.
  if (!std::isfinite(parsed) || std::fabs(parsed) > std::numeric_limits<float>::max())
    return Number::Bad;
  value = static_cast<float>(parsed);
  position = end;
  return Number::Value;
}

// Demands all count numbers. The first one missing gives End and a malformed one gives Bad, and
// out then holds the numbers before it, so a caller must look at the result before using the list.
// Null text is fine only when nothing was asked for.
KImportCollada::Number KImportCollada::ReadFloats(const char* text, std::int64_t count,
                                                  std::vector<float>& out) {
  out.clear();
  if (text == nullptr) return count > 0 ? Number::End : Number::Value;
  // Reserves the smaller of count and TokenBound(text), with a negative count taken as zero. The
  // count alone therefore does not set the size of the allocation when the text is short.
  ReserveMapped(out, static_cast<std::size_t>(std::min<std::int64_t>(
                         std::max<std::int64_t>(count, 0), TokenBound(text))));
  const char* position = text;
  for (std::int64_t i = 0; i < count; ++i) {
    float value = 0.0f;
    const KImportCollada::Number read = KImportCollada::ReadFloat(position, value);
    if (read != KImportCollada::Number::Value) return read;
    out.push_back(value);
  }
  return KImportCollada::Number::Value;
}

// Differs from ReadFloats in that running out of numbers is a success, since limit is an upper
// bound and not a demand. "1 2 3" gives {1, 2} with a limit of 2 and all three with a limit of 5.
// Null text gives an empty list, and tokens behind the limit are not looked at.
KImportCollada::Number KImportCollada::ReadInts(const char* text, std::int64_t limit,
                                                std::vector<int>& out) {
  out.clear();
  if (text == nullptr) return Number::Value;
  ReserveMapped(out, static_cast<std::size_t>(std::min<std::int64_t>(
                         std::max<std::int64_t>(limit, 0), TokenBound(text))));
  const char* position = text;
  for (std::int64_t i = 0; i < limit; ++i) {
    int value = 0;
    const KImportCollada::Number read = KImportCollada::ReadInt(position, value);
    if (read == KImportCollada::Number::Bad) return read;
    if (read == KImportCollada::Number::End) break;
    out.push_back(value);
  }
  return KImportCollada::Number::Value;
}

// Copies just the values whose flag is set, so whatever the document leaves out keeps the default
// that the parameters came with. DoubleSided is turned on but not off. Of the colours only r, g
// and b are assigned.
void KImportCollada::ApplyMaterial(const KColladaMaterial& record, KMaterialParameters& p) {
  if (record.doubleSided) p.DoubleSided = true;
  if (record.hasSelfIllumination) p.SelfIllumination = record.selfIllumination;
  if (record.hasSpecularColor) {
    p.SpecularColor.r = record.specularColor.r;
    p.SpecularColor.g = record.specularColor.g;
    p.SpecularColor.b = record.specularColor.b;
  }
  if (record.hasShininess) p.Shininess = record.shininess;
  if (record.hasTransparency) p.Transparency = record.transparency;
  if (record.hasFillColor) {
    p.FillColor.r = record.fillColor.r;
    p.FillColor.g = record.fillColor.g;
    p.FillColor.b = record.fillColor.b;
  }
}

// Read and ReadBuffer call this first, so records of an earlier document cannot mix with the new
// ones. document_ and documentFile_ are left alone on purpose: Read may be about to use the
// document that CheckFormat loaded. With read_ false, BuildScene refuses until a new read
// succeeds.
void KImportCollada::Clear() {
  meshParts_.clear();
  materialsByReference_.clear();
  libraryIds_.clear();
  libraryNodes_.clear();
  materials_.clear();
  parts_.clear();
  steps_.clear();
  sceneGroupStep_ = -1;
  spent_ = 0;
  elements_ = 0;
  read_ = false;
  withoutFaces_ = 0;
  place_.clear();
  placeLine_ = 0;
}

// Builds a phrase such as the node 'Box01' for the message of a failed read. The walk calls this
// on entering an element and does not restore the old place on leaving, so after a child has been
// read the place still names that child, or whatever was marked last inside it.
void KImportCollada::MarkPlace(const Element* element, const char* kind, const char* name) {
  placeLine_ = element->GetLineNum();
  place_ = kind;
  if (name != nullptr && name[0] != '\0') place_ += " '" + Shown(name) + "'";
}

// Finds the reason why a file cannot be taken. An empty result means that it is not for this
// reader to explain: the lower-cased head shows no COLLADA tag, and the file is not being judged
// by a .dae name either. Otherwise the file is loaded again without logging, only to learn where
// that fails.
KFileProblem KImportCollada::Refusal(const std::string& fileName, bool byName) {
  char head[4096];
  std::size_t got = 0;
  std::int64_t size = 0;
  if (!ReadRegularFileHead(fileName, head, sizeof head, got, &size)) return {};
  std::string start(head, got);
  for (char& c : start) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool looks = start.find("<collada") != std::string::npos;
  if (!looks && !(byName && ImportHasExtension(fileName, ".dae"))) return {};
  if (Load(fileName, false)) {
    // It parses, and its root is no COLLADA element.
    document_.reset();
    documentFile_.clear();
    return KFileProblem::NotThisFormat("a Collada document",
                                       "it is an XML document of another kind");
  }
  // Load has left its reason in loadFailure_. Only a parse failure goes on below the switch, where
  // the text itself decides between a file of another kind, one cut short and one damaged in the
  // middle.
  switch (loadFailure_) {
    case LoadFailure::TooLarge:
      return KFileProblem::TooLarge("it is larger than " + std::to_string(MaxFileSize >> 20) +
                                    " MiB, the most a Collada document may take");
    case LoadFailure::Memory:
      // loadNeeds_ is above zero only when Load compared the file's size with the memory left. If
      // an allocation failed during parsing it is still 0, and the shortage of the moment is
      // reported instead.
      return KFileProblem::OutOfMemory(loadNeeds_ > 0 ? KMemoryShortage::Needing(loadNeeds_)
                                                      : KMemoryShortage::Now());
    case LoadFailure::Parse:
      break;
    default:
      return KFileProblem::OfOpening(fileName);
  }
  if (!looks) return KFileProblem::NotThisFormat("a Collada document", "it does not start as one");
  // A whole document ends with its root's closing tag; one that does not
  // was cut short, wherever the parser then stumbled.
  std::string end(64, '\0');
  std::ifstream in(fileName, std::ios::binary);
  // A file shorter than 64 bytes would give a negative offset, so the start is held at 0. The read
  // then stops at the end of the file, and gcount below cuts the buffer to what really came.
  in.seekg(std::max<std::int64_t>(0, size - static_cast<std::int64_t>(end.size())));
  in.read(end.data(), static_cast<std::streamsize>(end.size()));
  end.resize(in.gcount() > 0 ? static_cast<std::size_t>(in.gcount()) : 0);
  while (!end.empty() && std::isspace(static_cast<unsigned char>(end.back()))) end.pop_back();
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The tail has lost its trailing white space and is in lower case by now, so a document ending
  // in "</COLLADA>" and a line break matches and is reported as damaged at the parser's line. One
  // ending in the middle of a number list does not match and is reported as ending early.
  const std::string closing = "</collada>";
  if (end.size() < closing.size() ||
      end.compare(end.size() - closing.size(), closing.size(), closing) != 0)
    return KFileProblem::EndsEarly(size);
  return KFileProblem::DamagedAtLine(parseErrorLine_);
}

// Format check and loading.

bool KImportCollada::IsColladaRoot(const XMLDocument& document) {
  // Compares the first seven letters of the root's name without regard to case, so a root written
  // in lower case counts too. A document without a root element is not COLLADA.
  const XMLElement* root = document.RootElement();
  if (root == nullptr || root->Name() == nullptr) return false;
  return strncasecmp(root->Name(), "COLLADA", 7) == 0;
}

// document_ and documentFile_ are set together and only on success. loadFailure_ starts as Open
// and changes as the stages pass, so each return leaves the reason that Refusal turns into a
// message. With logErrors false nothing is logged here, as CheckFormat and Refusal need.
bool KImportCollada::Load(const std::string& fileName, bool logErrors) {
  document_.reset();
  documentFile_.clear();
  loadFailure_ = LoadFailure::Open;
  parseErrorLine_ = 0;
  loadNeeds_ = 0;
  // Only a regular file is read, checked on the opened descriptor (a pipe
  // that nobody writes does not block the open). The parser reads it into
  // its own buffer: the bytes are not held twice.
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (fd >= 0) ::close(fd);
    if (logErrors)
      WriteErrorLog("KImportCollada Can not open file %s: %s", fileName.c_str(),
                    KFileProblem::OpeningReason(fileName).c_str());
    return false;
  }
  if (static_cast<std::uintmax_t>(status.st_size) > MaxFileSize) {
    loadFailure_ = LoadFailure::TooLarge;
    ::close(fd);
    if (logErrors)
      WriteErrorLog("KImportCollada file %s is larger than %ju bytes", fileName.c_str(),
                    MaxFileSize);
    return false;
  }
  // The parser holds the whole text: a document larger than the memory the
  // process may still take is refused before it is read.
  if (static_cast<std::int64_t>(status.st_size) > KMemoryRoom::Available()) {
    loadFailure_ = LoadFailure::Memory;
    loadNeeds_ = static_cast<std::int64_t>(status.st_size);
    ::close(fd);
    if (logErrors)
      WriteErrorLog("KImportCollada file %s is larger than the memory left", fileName.c_str());
    return false;
  }
  // From a successful fdopen on, the stream owns the descriptor and fclose closes both. Each exit
  // before that point has to close fd itself.
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    if (logErrors) WriteErrorLog("KImportCollada Can not open file %s", fileName.c_str());
    return false;
  }
  // The first argument has the parser translate entities in texts and attributes. With
  // PRESERVE_WHITESPACE the spaces and line breaks in a text are kept, which is why the number
  // readers skip white space themselves.
  auto document = MakeUniqueOrLog<XMLDocument>(logErrors ? "KImportCollada memory error" : nullptr,
                                               true, tinyxml2::PRESERVE_WHITESPACE);
  // Starts as a failure because the lambda below may not get to assign it: it does not run without
  // a document, and LoadFile may run out of memory halfway.
  tinyxml2::XMLError parsed = tinyxml2::XML_ERROR_FILE_READ_ERROR;
  const bool allocated =
      document != nullptr && TryAllocate([&] { parsed = document->LoadFile(file); });
  std::fclose(file);
  // Set ahead of the two memory checks, so that either return reports a memory failure. Once
  // parsing has really run, the code below replaces it with the parse result or with None.
  loadFailure_ = LoadFailure::Memory;
  if (document == nullptr) return false;
  if (!allocated) {
    if (logErrors) WriteErrorLog("KImportCollada memory error");
    return false;
  }
  if (parsed != tinyxml2::XML_SUCCESS) {
    loadFailure_ =
        parsed == tinyxml2::XML_ERROR_FILE_READ_ERROR ? LoadFailure::Open : LoadFailure::Parse;
    parseErrorLine_ = std::max(1, document->ErrorLineNum());
    if (logErrors && loadFailure_ == LoadFailure::Open)
      WriteErrorLog("KImportCollada Can not read file %s", fileName.c_str());
    else if (logErrors)
      WriteErrorLog("KImportCollada file %s is no XML document (line %d)", fileName.c_str(),
                    parseErrorLine_);
    return false;
  }
  loadFailure_ = LoadFailure::None;
  document_ = std::move(document);
  documentFile_ = fileName;
  return true;
}

// Parses the whole document to look at its root. When the root fits, the document stays loaded,
// and a Read of the same file name goes on with it and need not parse again. When it does not, the
// document is dropped at once.
bool KImportCollada::CheckFormat(const std::string& fileName) {
  if (!Load(fileName, false)) return false;
  if (IsColladaRoot(*document_)) return true;
  document_.reset();
  documentFile_.clear();
  return false;
}

bool KImportCollada::Read(const std::string& fileName) {
  Clear();
  if ((document_ == nullptr || documentFile_ != fileName) && !Load(fileName, true)) {
    NoteProblem(Refusal(fileName, true));
    return false;
  }
  // The file's name without folder and extension is the fallback for the scene group, used when
  // the visual scene has no name attribute.
  const bool read = ReadDocument(fileName, RemoveFileExtension(GetFileNameFromPath(fileName)));
  document_.reset();
  documentFile_.clear();
  return read;
}

// The same walk as Read for a text in memory, under the same size limit. defaultName serves both
// as the file's name in the log and as the fallback name of the scene group. A text that is too
// large or does not parse is only logged; no problem is noted for it here.
bool KImportCollada::ReadBuffer(const char* data, std::size_t size,
                                const std::string& defaultName) {
  Clear();
  document_.reset();
  documentFile_.clear();
  if (size > MaxFileSize) {
    WriteErrorLog("KImportCollada file %s is larger than %ju bytes", defaultName.c_str(),
                  MaxFileSize);
    return false;
  }
  auto document = MakeUniqueOrLog<XMLDocument>("KImportCollada memory error", true,
                                               tinyxml2::PRESERVE_WHITESPACE);
  if (document == nullptr) return false;
  if (document->Parse(data, size) != tinyxml2::XML_SUCCESS) {
    WriteErrorLog("KImportCollada Can not open file %s", defaultName.c_str());
    return false;
  }
  document_ = std::move(document);
  const bool read = ReadDocument(defaultName, defaultName);
  document_.reset();
  return read;
}

bool KImportCollada::ReadDocument(const std::string& fileName, const std::string& defaultName) {
  const XMLElement* root = document_->RootElement();
  if (root == nullptr) {
    WriteErrorLog("KImportCollada root element not found");
    return false;
  }
  if (root->Name() == nullptr || root->Name()[0] == '\0') {
    WriteErrorLog("KImportCollada root element name not found");
    return false;
  }
  if (!IsColladaRoot(*document_)) {
    WriteErrorLog("KImportCollada XML is not collada file");
    NoteProblem(
        KFileProblem::NotThisFormat("a Collada document", "it is an XML document of another kind"));
    return false;
  }
  // WriteErrorLog carries progress lines as well; this one reports no failure.
  WriteErrorLog("Importing %s", fileName.c_str());
  bool read = false;
  MarkPlace(root, "the document", nullptr);
  // The whole walk runs inside TryAllocate, so that a list which cannot grow, at whatever depth,
  // ends as a failed read with its own message. This is also the only way read_ becomes true:
  // ImportScene has to return true without running out of memory.
  if (!TryAllocate([&] { read = ImportScene(root, CleanImportName(defaultName)); })) {
    WriteErrorLog("KImportCollada memory error");
    NoteProblem(KFileProblem::OutOfMemory(KMemoryShortage::Now()));
    read = false;
  }
  if (!read) NoteProblem(KFileProblem::DamagedAtLine(placeLine_, place_));
  read_ = read;
  return read;
}

// Counts one object before comparing, so exactly objectBudget_ objects pass: with a budget of 3
// the third is accepted and the fourth fails. The count is not given back, and a library node pays
// again for each instance of it. That bounds documents in which a few nodes instance each other
// many times over.
bool KImportCollada::Spend() {
  if (++spent_ <= objectBudget_) return true;
  WriteErrorLog("KImportCollada object budget of %zu exceeded", objectBudget_);
  NoteProblem(KFileProblem::TooLarge("it makes more than " + std::to_string(objectBudget_) +
                                     " objects, the most one import makes"));
  return false;
}

// Adds to a running total for the whole document, not for one mesh. count must not be negative, as
// it is added as an unsigned number.
bool KImportCollada::SpendElements(std::int64_t count) {
  elements_ += static_cast<std::uint64_t>(count);
  if (elements_ <= ElementBudget()) return true;
  WriteErrorLog("KImportCollada element budget of %llu exceeded",
                static_cast<unsigned long long>(ElementBudget()));
  NoteProblem(ElementBudgetProblem());
  return false;
}

// The index returned is how a group names its member. BuildScene goes through the steps in the
// order they were added, so a step must be added after everything it refers to.
std::size_t KImportCollada::AddStep(KColladaStep step) {
  steps_.push_back(std::move(step));
  return steps_.size() - 1;
}

// Scenes.

bool KImportCollada::ImportScene(const XMLElement* root, const std::string& defaultName) {
  const XMLElement* scene = Required(root, "scene", "KImportCollada Scene element not found");
  if (scene == nullptr) return false;
  const XMLElement* instance = Required(scene, "instance_visual_scene",
                                        "KImportCollada instance_visual_scene element not found");
  if (instance == nullptr) return false;
  // An instance without a url is passed over, while a missing scene or instance_visual_scene
  // element has already failed the read above.
  for (; instance != nullptr; instance = instance->NextSiblingElement("instance_visual_scene")) {
    const char* url = instance->Attribute("url");
    if (url != nullptr && !ImportVisualScene(root, url, defaultName)) return false;
  }
  return true;
}

bool KImportCollada::ImportVisualScene(const XMLElement* root, const char* reference,
                                       const std::string& defaultName) {
  // An empty url names no scene. That is a success with nothing made, and it has to be caught
  // before the lookup, which would report an empty reference as not found.
  if (reference[0] == '\0') return true;
  const XMLElement* scene = FindInLibrary(
      libraryIds_, root, "library_visual_scenes", "visual_scene", reference,
      "KImportCollada library_visual_scenes not found",
      "KImportCollada visual_scene element not found", "KImportCollada Scene %s not found");
  if (scene == nullptr) return false;
  const char* name = scene->Attribute("name");
  MarkPlace(scene, "the visual scene", name);
  Members members;
  for (const XMLElement* node = First(scene, "node"); node != nullptr;
       node = node->NextSiblingElement("node"))
    if (!ImportNode(root, node, members, 0)) return false;
  // A scene whose nodes made no objects gets no group, and sceneGroupStep_ is left as it was. If
  // no other scene sets it either, BuildScene reports no scene group.
  if (members.empty()) return true;
  if (!Spend()) return false;
  KColladaStep group;
  group.kind = KColladaStep::Kind::SceneGroup;
  group.name = name != nullptr ? CleanImportName(name) : defaultName;
  group.members = std::move(members);
  sceneGroupStep_ = static_cast<std::ptrdiff_t>(AddStep(std::move(group)));
  return true;
}

// Nodes.

bool KImportCollada::ImportNode(const XMLElement* root, const XMLElement* node, Members& parent,
                                int depth) {
  // Appends at most one step to parent: none when the node's content made nothing, the mesh's own
  // step when a single mesh of its own is all there is, and a group in the other cases. The
  // content is collected in own first, because its number decides between these.
  const char* name = node->Attribute("name");
  MarkPlace(node, "the node", name);
  // A child node and an instanced library node each add one to depth, so this bounds the recursion
  // through both. The top nodes of a scene have depth 0.
  if (depth >= MaxNesting) {
    WriteErrorLog("KImportCollada nodes nested deeper than %d", MaxNesting);
    return false;
  }
  if (!Spend()) return false;
  KMatrix matrix;
  if (!ImportTransform(node, matrix)) return false;

  // The node's content, read in document order: every geometry and
  // controller instance, every library node instance and every child node.
  // An exporter may give one node many meshes and many library nodes, each
  // library node instanced once for every reference to it.
  Members own;
  std::size_t instanceMembers = 0;  // what the node's own meshes added to own
  for (const XMLElement* child = node->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement()) {
    const char* kind = child->Name();
    const bool geometry = std::strcmp(kind, "instance_geometry") == 0;
    if (geometry || std::strcmp(kind, "instance_controller") == 0) {
      const std::size_t before = own.size();
      if (!ImportInstance(root, child, !geometry, own)) return false;
      // Counted by how much the list grew and not by the call, so the sum is right however many
      // steps one instance adds, none included.
      instanceMembers += own.size() - before;
    } else if (std::strcmp(kind, "instance_node") == 0) {
      // One without a url names nothing and is passed over.
      const char* url = child->Attribute("url");
      if (url == nullptr) continue;
      MarkPlace(child, "the node instance", url);
      if (!ImportLibraryNode(root, url, own, depth)) return false;
    } else if (std::strcmp(kind, "node") == 0) {
      if (!ImportNode(root, child, own, depth + 1)) return false;
    }
  }
  // A node that holds, say, only a light makes no object and adds nothing to its parent. What it
  // spent from the budget stays spent.
  if (own.empty()) return true;
  // Both numbers have to be one. A single member that came from a child node or a library node
  // already has its own matrix on its step, and writing this node's matrix there would lose it.
  // Such a node gets a group, which holds the second matrix.
  if (own.size() == 1 && instanceMembers == 1) {
    // Only one mesh of the node's own came out: it is placed by the node's
    // matrix, without a group, as for a node without children.
    steps_[own.front()].matrix = matrix;
    parent.push_back(own.front());
    return true;
  }
  // The group is an object besides the node itself, so a node that ends in a group has paid twice:
  // once on entry and once here.
  if (!Spend()) return false;
  KColladaStep group;
  group.kind = KColladaStep::Kind::NodeGroup;
  group.name = name != nullptr ? CleanImportName(name) : "Node";
  group.matrix = matrix;
  group.members = std::move(own);
  parent.push_back(AddStep(std::move(group)));
  return true;
}

bool KImportCollada::ImportInstance(const XMLElement* root, const XMLElement* instance,
                                    bool controller, Members& list) {
  MarkPlace(instance, controller ? "the controller instance" : "the geometry instance",
            instance->Attribute("url"));
  // The instance sits in its node's group untransformed, or takes the
  // node's matrix when it is all the node makes.
  const KMatrix matrix;
  // The materials are read before the mesh, so their steps come earlier in steps_. BuildScene
  // needs that order: it looks up the created material when it builds a mesh part, and would find
  // null if the material's step came later.
  Bindings bindings;
  if (!ImportBindings(root, instance, bindings)) return false;
  const char* url = instance->Attribute("url");
  if (url == nullptr) {
    WriteErrorLog(controller ? "KImportCollada instance_controller name not found"
                             : "KImportCollada instance_geometry name not found");
    return false;
  }
  return controller ? ImportLibraryController(root, url, bindings, list, matrix)
                    : ImportLibraryGeometry(root, url, bindings, list, matrix);
}

// A matrix element decides alone when there is one, and with no text in it the node keeps the
// matrix it came with. Without one, the first translate that has text, the rotates that have text
// and the first scale that has text are applied in turn.
bool KImportCollada::ImportTransform(const XMLElement* node, KMatrix& matrix) {
  if (const XMLElement* element = First(node, "matrix")) {
    if (element->GetText() == nullptr) return true;
    float values[16];
    // The document writes the matrix row by row, while e is filled column by column: number i goes
    // to e[(i % 4) * 4 + i / 4]. So number 3, the x translation, lands in e[12], and number 4 in
    // e[1]. values is first filled from the matrix in the same order, so that numbers a short text
    // lacks keep the matrix's entries.
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(matrix.e[(i % 4) * 4 + i / 4]);
    if (!ReadValues(element, values, 16)) return false;
    for (int i = 0; i < 16; ++i) matrix.e[(i % 4) * 4 + i / 4] = values[i];
    return true;
  }
  const XMLElement* translate = First(node, "translate");
  while (translate != nullptr && translate->GetText() == nullptr)
    translate = translate->NextSiblingElement("translate");
  if (translate != nullptr) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (!ReadValues(translate, v, 3)) return false;
    matrix.Translate(v[0], v[1], v[2]);
  }
  for (const XMLElement* rotate = First(node, "rotate"); rotate != nullptr;
       rotate = rotate->NextSiblingElement("rotate")) {
    if (rotate->GetText() == nullptr) continue;
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (!ReadValues(rotate, v, 4)) return false;
    // The four numbers are an axis and an angle, and each part of the axis scales the angle for
    // its own turn. "0 0 1 90" turns by 90 about z and by 0 about x and y.
    matrix.RotateX(v[0] * v[3]);
    matrix.RotateY(v[1] * v[3]);
    matrix.RotateZ(v[2] * v[3]);
  }
  const XMLElement* scale = First(node, "scale");
  while (scale != nullptr && scale->GetText() == nullptr)
    scale = scale->NextSiblingElement("scale");
  if (scale != nullptr) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (!ReadValues(scale, v, 3)) return false;
    matrix.Scale(v[0], v[1], v[2]);
  }
  return true;
}

// Fills the symbols of one instance with indices into materials_. The table belongs to the
// instance, so the same symbol may stand for another material in the next one. An entry without a
// target or a symbol is passed over, a symbol named twice keeps the later material, and a material
// that cannot be read fails the whole import.
bool KImportCollada::ImportBindings(const XMLElement* root, const XMLElement* instance,
                                    Bindings& bindings) {
  for (const XMLElement* bind = First(instance, "bind_material"); bind != nullptr;
       bind = bind->NextSiblingElement("bind_material")) {
    const XMLElement* technique = First(bind, "technique_common");
    if (technique == nullptr) continue;
    for (const XMLElement* material = First(technique, "instance_material"); material != nullptr;
         material = material->NextSiblingElement("instance_material")) {
      const char* target = material->Attribute("target");
      const char* symbol = material->Attribute("symbol");
      if (target != nullptr && symbol != nullptr &&
          !ImportLibraryMaterial(root, symbol, target, bindings))
        return false;
    }
  }
  return true;
}

bool KImportCollada::ImportLibraryNode(const XMLElement* root, const char* reference, Members& list,
                                       int depth) {
  const XMLElement* node =
      FindInLibrary(libraryIds_, root, "library_nodes", "node", reference,
                    "KImportCollada library_nodes not found",
                    "KImportCollada node element not found", "KImportCollada node %s not found");
  if (node == nullptr) return false;
  MarkPlace(node, "the node", reference);
  // libraryNodes_ is the chain of library nodes being read right now, not a list of all those ever
  // read. A node may therefore be instanced many times side by side, but not within itself: when A
  // instances B and B instances A, the second A is found here and the read fails before it can go
  // round.
  if (std::find(libraryNodes_.begin(), libraryNodes_.end(), node) != libraryNodes_.end()) {
    WriteErrorLog("KImportCollada node %s instances itself", Shown(reference).c_str());
    place_ += ", which instances itself";
    return false;
  }
  // Pushed and popped around the one call, so that the chain matches the recursion. The pop comes
  // before the result is returned and so covers a failed read too.
  libraryNodes_.push_back(node);
  const bool read = ImportNode(root, node, list, depth + 1);
  libraryNodes_.pop_back();
  return read;
}

bool KImportCollada::ImportLibraryGeometry(const XMLElement* root, const char* reference,
                                           const Bindings& bindings, Members& list,
                                           const KMatrix& matrix) {
  const XMLElement* geometry = FindInLibrary(
      libraryIds_, root, "library_geometries", "geometry", reference,
      "KImportCollada library_geometries not found", "KImportCollada geometry element not found",
      "KImportCollada geometry %s not found");
  if (geometry == nullptr) return false;
  const char* name = geometry->Attribute("name");
  // The id stands in for a missing name in the message only; the mesh itself gets the fixed name
  // below.
  MarkPlace(geometry, "the geometry", name != nullptr ? name : geometry->Attribute("id"));
  const XMLElement* mesh = First(geometry, "mesh");
  if (mesh == nullptr) {
    WriteErrorLog("KImportCollada mesh for geometry %s not found", Shown(reference).c_str());
    return false;
  }
  // The mesh gets the geometry's name and, as a second text, the reference without its "#", which
  // is the id that FindInLibrary matched.
  return ImportMesh(mesh, name != nullptr ? CleanImportName(name) : "Geometry mesh", reference + 1,
                    bindings, list, matrix);
}

// A controller leads to a mesh through its skin, whose source is a reference to a geometry. That
// geometry is read as if the node had instanced it directly, with the same bindings and matrix.
// The skin's joints and weights are not read, so the mesh comes in with its stored vertices. A
// controller without a skin fails the read.
bool KImportCollada::ImportLibraryController(const XMLElement* root, const char* reference,
                                             const Bindings& bindings, Members& list,
                                             const KMatrix& matrix) {
  const XMLElement* controller = FindInLibrary(
      libraryIds_, root, "library_controllers", "controller", reference,
      "KImportCollada library_controllers not found", "KImportCollada controller element not found",
      "KImportCollada controler %s not found");
  if (controller == nullptr) return false;
  const XMLElement* skin = First(controller, "skin");
  if (skin == nullptr) {
    WriteErrorLog("KImportCollada source for controler %s not found", Shown(reference).c_str());
    return false;
  }
  const char* source = skin->Attribute("source");
  if (source == nullptr) {
    WriteErrorLog("KImportCollada source name not found in controler");
    return false;
  }
  return ImportLibraryGeometry(root, source, bindings, list, matrix);
}

// Materials, effects and images.

bool KImportCollada::ImportLibraryMaterial(const XMLElement* root, const char* symbol,
                                           const char* target, Bindings& bindings) {
  // Each target is read once per document. A later binding to it, under whatever symbol and from
  // whatever instance, only takes the known index and spends nothing from the budget.
  if (const auto known = materialsByReference_.find(target); known != materialsByReference_.end()) {
    bindings[symbol] = known->second;
    return true;
  }
  const XMLElement* element = FindInLibrary(libraryIds_, root, "library_materials", "material",
                                            target, "KImportCollada library_materials not found",
                                            "KImportCollada material element not found",
                                            "KImportCollada material %s not found");
  if (element == nullptr) return false;
  MarkPlace(element, "the material", element->Attribute("name"));
  if (!Spend()) return false;
  const char* name = element->Attribute("name");
  KColladaMaterial record;
  record.name = name != nullptr ? CleanImportName(name) : "Material";
  WriteErrorLog("Importing material %s", record.name.c_str());
  const int material = static_cast<int>(materials_.size());
  materials_.push_back(std::move(record));
  KColladaStep step;
  step.kind = KColladaStep::Kind::Material;
  step.index = static_cast<std::size_t>(material);
  AddStep(std::move(step));
  // Both maps are filled before the effect has been read. If the effect fails, the whole read
  // fails and BuildScene refuses, so a half-filled record does not reach the scene.
  materialsByReference_[target] = material;
  bindings[symbol] = material;

  const XMLElement* effect = First(element, "instance_effect");
  if (effect == nullptr) {
    WriteErrorLog("KImportCollada instance_effect not found for material %s not found",
                  Shown(target).c_str());
    return false;
  }
  const char* url = effect->Attribute("url");
  if (url == nullptr) {
    WriteErrorLog("KImportCollada instance_effect not found in material");
    return false;
  }
  return ImportLibraryEffect(root, url, material);
}

bool KImportCollada::ImportLibraryEffect(const XMLElement* root, const char* reference,
                                         int material) {
  const XMLElement* effect = FindInLibrary(libraryIds_, root, "library_effects", "effect",
                                           reference, "KImportCollada library_effect not found",
                                           "KImportCollada effect element not found",
                                           "KImportCollada material %s not found");
  if (effect == nullptr) return false;
  MarkPlace(effect, "the effect", effect->Attribute("id"));
  // The reference stays valid to the end of this method: ImportLibraryImage writes into an
  // existing record, and nothing called from here adds to materials_, which could move the
  // records.
  KColladaMaterial& record = materials_[static_cast<std::size_t>(material)];
  for (const XMLElement* extra = First(effect, "extra"); extra != nullptr;
       extra = extra->NextSiblingElement("extra")) {
    for (const XMLElement* technique = First(extra, "technique"); technique != nullptr;
         technique = technique->NextSiblingElement("technique")) {
      // An extra technique of whatever profile may carry this element. Only the value 1 sets the
      // flag and no value clears it, so one that asks for two sides is enough. An element without
      // text is passed over, while text that is no number fails the read.
      const XMLElement* sided = First(technique, "double_sided");
      if (sided == nullptr || sided->GetText() == nullptr) continue;
      const char* position = sided->GetText();
      int value = 0;
      const Number read = ReadInt(position, value);
      if (read == Number::Bad) {
        WriteErrorLog("KImportCollada bad number in %s", sided->Name());
        return false;
      }
      if (read == Number::Value && value == 1) record.doubleSided = true;
    }
  }
  const XMLElement* profile = First(effect, "profile_COMMON");
  if (profile == nullptr) {
    WriteErrorLog("KImportCollada profile_COMMON not found for effect %s not found",
                  Shown(reference).c_str());
    return false;
  }
  // Blinn and Lambert shading name their colours as Phong does; whichever
  // comes first gives them.
  const XMLElement* technique = First(profile, "technique");
  const XMLElement* shading = nullptr;
  if (technique != nullptr) {
    for (const XMLElement* model = technique->FirstChildElement(); model != nullptr;
         model = model->NextSiblingElement()) {
      const char* name = model->Name();
      if (std::strcmp(name, "phong") == 0 || std::strcmp(name, "blinn") == 0 ||
          std::strcmp(name, "lambert") == 0) {
        shading = model;
        break;
      }
    }
  }
  // Without one of the three shading elements the material is still accepted. It keeps its name
  // and the double-sided flag, and its other values stay at the scene's defaults.
  if (shading == nullptr) return true;

  if (const XMLElement* color = TextAt(shading, "emission", "color")) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (!ReadValues(color, v, 3)) return false;
    record.hasSelfIllumination = true;
    // The scene takes one number where the document has a colour, so the mean of the three parts
    // is used: "0.2 0.4 0.6" gives 0.4.
    record.selfIllumination = (v[0] + v[1] + v[2]) * (1.0f / 3.0f);
  }
  if (const XMLElement* color = TextAt(shading, "specular", "color")) {
    // Starts from the record's own default and not from zero, so a part missing from a short text
    // keeps that default.
    float v[3] = {record.specularColor.r, record.specularColor.g, record.specularColor.b};
    if (!ReadValues(color, v, 3)) return false;
    record.hasSpecularColor = true;
    record.specularColor = KColor(v[0], v[1], v[2]);
  }
  if (const XMLElement* value = TextAt(shading, "shininess", "float")) {
    float v = 0.0f;
    if (!ReadValues(value, &v, 1)) return false;
    record.hasShininess = true;
    record.shininess = v;
  }
  if (const XMLElement* value = TextAt(shading, "transparency", "float")) {
    float t = 0.0f;
    if (!ReadValues(value, &t, 1)) return false;
    // The opacity in percent; clamped before the conversion so that no value
    // of the document overflows it.
    const double opacity = std::clamp(100.0 - static_cast<double>(t), -1e9, 1e9);
    record.hasTransparency = true;
    record.transparency = static_cast<int>(opacity);
  }
  const XMLElement* diffuse = First(shading, "diffuse");
  if (diffuse == nullptr) return true;
  if (const XMLElement* color = First(diffuse, "color"); color != nullptr && color->GetText()) {
    float v[3] = {0.0f, 0.0f, 0.0f};
    if (!ReadValues(color, v, 3)) return false;
    record.hasFillColor = true;
    record.fillColor = KColor(v[0], v[1], v[2]);
  }
  const XMLElement* texture = First(diffuse, "texture");
  if (texture == nullptr) return true;
  const char* sampler = texture->Attribute("texture");
  const char* texcoord = texture->Attribute("texcoord");
  // The texcoord attribute names the channel a material binding maps onto a
  // coordinate set; only set 0 is read, so the image goes on it whatever the
  // channel is called.
  if (sampler == nullptr || texcoord == nullptr) return true;
  // The image is reached through two parameters of the profile: the one whose sid is the sampler's
  // name gives the name of a surface, and the one with that name as its sid gives the id of an
  // image. A link missing on this way leaves the material without an image and is no failure. An
  // image id that the library does not have fails the read.
  for (const XMLElement* param = First(profile, "newparam"); param != nullptr;
       param = param->NextSiblingElement("newparam")) {
    const char* sid = param->Attribute("sid");
    if (sid == nullptr || std::strcmp(sid, sampler) != 0) continue;
    const XMLElement* source = TextAt(param, "sampler2D", "source");
    if (source == nullptr) continue;
    const char* surfaceName = source->GetText();
    for (const XMLElement* surfaceParam = First(profile, "newparam"); surfaceParam != nullptr;
         surfaceParam = surfaceParam->NextSiblingElement("newparam")) {
      const char* surfaceSid = surfaceParam->Attribute("sid");
      if (surfaceSid == nullptr || std::strcmp(surfaceSid, surfaceName) != 0) continue;
      const XMLElement* init = TextAt(surfaceParam, "surface", "init_from");
      if (init != nullptr && !ImportLibraryImage(root, init->GetText(), material)) return false;
    }
  }
  return true;
}

// imageId is a plain id and not a "#id" reference, so it is compared as it stands. FindInLibrary
// would drop its first character.
bool KImportCollada::ImportLibraryImage(const XMLElement* root, const char* imageId, int material) {
  const XMLElement* library =
      Required(root, "library_images", "KImportCollada library_images not found");
  if (library == nullptr) return false;
  const XMLElement* image = Required(library, "image", "KImportCollada image element not found");
  if (image == nullptr) return false;
  for (; image != nullptr; image = image->NextSiblingElement("image")) {
    const char* id = image->Attribute("id");
    if (id != nullptr && std::strcmp(id, imageId) == 0) break;
  }
  if (image == nullptr) {
    WriteErrorLog("KImportCollada image %s not found", Shown(imageId).c_str());
    return false;
  }
  const XMLElement* init = First(image, "init_from");
  if (init == nullptr) {
    WriteErrorLog("KImportCollada init_from for image %s not found", Shown(imageId).c_str());
    return false;
  }
  if (init->GetText() == nullptr) {
    WriteErrorLog("KImportCollada init_from text not found in image");
    return false;
  }
  WriteErrorLog("Importing image %s", Shown(init->GetText()).c_str());
  // The file name is stored just as the document has it, since it has to lead to a file later;
  // only the log line above shows the cleaned form.
  materials_[static_cast<std::size_t>(material)].imageFileName = init->GetText();
  return true;
}

// Building.

bool KImportCollada::FillResource(KColladaMeshPart& part, KGeometryResource& resource) {
  // The surface is made first, while the part still has its lists, so a failure here takes nothing
  // from the part. After that the lists are moved out, and a part can fill one resource only.
  // BuildScene keeps to this by sharing the first instance whenever the part comes up again.
  KGeometrySurface* surface = resource.CreateSurface();
  if (surface == nullptr) {
    WriteErrorLog("KColladaImport::ImportMesh memory error (3)");
    return false;
  }
  // The lists were sized and bounded when they were read; the resource takes
  // them as they are (their normals are the defaults the resource would give).
  resource.Vertices = std::move(part.vertices);
  // A vector that was moved from may still hold anything; clear makes it certainly empty.
  part.vertices.clear();
  if (part.textured) {
    // The flag exists only on a geometry creator. With another kind of creator, or none, the cast
    // gives null and the flag is left out without failing the fill.
    if (auto* creator = dynamic_cast<KGeometryResourceGeometryCreator*>(resource.Creator.get()))
      creator->CreatorParameters.Textured = true;
  }
  surface->Faces = std::move(part.faces);
  part.faces.clear();
  return true;
}

// Goes through the steps once. ids runs beside steps_ and receives the scene id each step made,
// materials runs beside materials_, and firstInstance and built run beside parts_. The first call
// of the builder that fails ends the build with false; what was made until then stays with the
// builder. sceneGroup is 0 unless a scene group was built.
bool KImportCollada::BuildScene(KImportSceneBuilder& builder, unsigned& sceneGroup) {
  sceneGroup = 0;
  if (!read_) return false;  // what a failed read left is never built
  read_ = false;             // and the records are built once
  std::vector<KMaterial*> materials(materials_.size(), nullptr);
  std::vector<unsigned> ids(steps_.size(), 0);
  std::vector<unsigned> firstInstance(parts_.size(), 0);
  std::vector<bool> built(parts_.size(), false);
  std::vector<unsigned> members;
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const KColladaStep& step = steps_[i];
    switch (step.kind) {
      case KColladaStep::Kind::Material: {
        const KColladaMaterial& record = materials_[step.index];
        KMaterial* material = builder.CreateMaterial(
            record.name, [&record](KMaterialParameters& p) { ApplyMaterial(record, p); });
        if (material == nullptr) {
          WriteErrorLog("KColladaImport import material memory error");
          return false;
        }
        if (!record.imageFileName.empty()) builder.AddTextureName(material, record.imageFileName);
        materials[step.index] = material;
        break;
      }
      case KColladaStep::Kind::Instance: {
        KColladaMeshPart& part = parts_[step.index];
        // The first step that uses a part creates the mesh, and later ones share its resource. If
        // step 3 builds part 0 under id 41, a later step for part 0 calls CreateSharedInstance
        // with 41, by which time the part's lists are already empty. A part with a negative
        // material index passes null, and the builder sees to its material.
        const bool made =
            built[step.index]
                ? builder.CreateSharedInstance(firstInstance[step.index], part.meshName, ids[i])
                : builder.CreateMeshInstance(
                      part.meshName,
                      [&part](KGeometryResource& resource) { return FillResource(part, resource); },
                      part.material >= 0 ? materials[static_cast<std::size_t>(part.material)]
                                         : nullptr,
                      ids[i]);
        if (!made) {
          WriteErrorLog("KColladaImport::ImportMesh memory error (1)");
          return false;
        }
        if (!built[step.index]) firstInstance[step.index] = ids[i];
        built[step.index] = true;
        // The matrix belongs to the step and not to the part, so instances sharing one mesh can
        // stand in different places.
        if (step.placed && !builder.PlaceInstance(ids[i], step.matrix)) {
          WriteErrorLog("KImportCollada place instance error");
          return false;
        }
        break;
      }
      case KColladaStep::Kind::MeshGroup:
      case KColladaStep::Kind::NodeGroup:
      case KColladaStep::Kind::SceneGroup: {
        members.clear();
        // The members' ids are known because their steps came earlier; one that came later would
        // still read 0 here. The three kinds of group are built alike and differ only in the
        // message for a failure.
        for (std::size_t member : step.members) members.push_back(ids[member]);
        if (!builder.CreateGroup(step.name, members, step.matrix, ids[i])) {
          WriteErrorLog(step.kind == KColladaStep::Kind::MeshGroup
                            ? "KImportCollada create group error with meshes"
                            : "KImportCollada create group error");
          return false;
        }
        break;
      }
    }
  }
  if (sceneGroupStep_ >= 0) sceneGroup = ids[static_cast<std::size_t>(sceneGroupStep_)];
  return true;
}

bool KImportCollada::BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) {
  unsigned sceneGroup = 0;
  if (!BuildScene(builder, sceneGroup)) return false;
  // With no scene group there is nothing to report, and the list stays as the caller gave it. That
  // is still a success: a document without meshes builds nothing.
  if (sceneGroup != 0) topLevelIds.push_back(sceneGroup);
  return true;
}
