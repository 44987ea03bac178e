/*
 * Reads a DirectX file, text or binary, into records of its own and later makes materials, mesh
 * instances and groups from them. ReadBuffer checks the header, then runs either the text
 * functions over text_ or the binary ones over tokens_; both halves store through the same
 * AddLevel, AddItem, AddMesh and FindOrAddFrame. Levels, meshes and materials refer to one another
 * by index, while frames are pointers into bones_, which owns them. BuildScene comes after a
 * successful read and walks the levels from the root at index 0. A file that breaks off can still
 * count as read: EndEarly notes it once and what came before is kept.
 */
#include "import/kimportx.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kmemorystream.h"
#include "core/krecordreader.h"
#include "core/kregularfile.h"
#include "import/kimportname.h"
#include "import/kimportscenebuilder.h"
#include "objects/kmaterialparameters.h"

namespace {

// The 16 bytes are the signature "xof " at 0, four bytes at 4 that nothing here looks at, the form
// at 8 ("txt ", "bin " or a compressed one) and the float width at 12. The body starts right after
// them.
constexpr std::size_t HeaderSize = 16;
// The files the reader takes, as the user is told when a file is none.
constexpr const char* ReadableForm = "a DirectX file in a form the program reads (text or binary)";

// Whether the 16 bytes are the header of a DirectX file in one of the
// format's two compressed forms, which the reader does not take.
bool IsCompressedHeader(const char* header) {
  // Reads up to byte 12, so the caller must have a full header in the array first.
  return std::memcmp(header, "xof ", 4) == 0 &&
         (std::memcmp(header + 8, "tzip", 4) == 0 || std::memcmp(header + 8, "bzip", 4) == 0);
}

bool IsWord(std::string_view token, const char* word) { return token == word; }

// Looks at no more than the first count values, and at fewer when the list is shorter; an empty
// list passes. With 12 values and a count of 16, the 12 are checked and the missing four are no
// error.
bool AllFinite(const std::vector<float>& values, std::size_t count) {
  // Both bounds are needed: callers pass the count they use, which may be above or below the
  // length the file gave.
  for (std::size_t i = 0; i < count && i < values.size(); ++i)
    if (!std::isfinite(values[i])) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Header and entry

bool KImportX::CheckHeader(const char* data, std::size_t size, Format* format,
                           bool* doublePrecision) {
  // The size test comes first, since the comparisons below read as far as byte 15.
  if (size < HeaderSize || std::memcmp(data, "xof ", 4) != 0) return false;
  Format found;
  if (std::memcmp(data + 8, "txt ", 4) == 0)
    found = Format::Text;
  else if (std::memcmp(data + 8, "bin ", 4) == 0)
    found = Format::Binary;
  else
    return false;
  if (format != nullptr) *format = found;
  // Any width other than "0032" is taken as double precision, so an odd value here does not refuse
  // the file. Both outputs are written after the form is recognised, and callers that want a yes
  // or no leave them null.
  if (doublePrecision != nullptr) *doublePrecision = std::memcmp(data + 12, "0032", 4) != 0;
  return true;
}

// Explains a refused file from its first 16 bytes. A file with the signature gets an answer
// whatever its name; one without it gets an answer just when byName is set and the name ends in
// ".x", and otherwise an empty problem.
KFileProblem KImportX::Refusal(const std::string& fileName, bool byName) {
  char header[HeaderSize];
  std::size_t count = 0;
  if (!ReadRegularFileHead(fileName, header, HeaderSize, count)) return {};
  // The count is tested before the bytes, because a short file leaves the rest of the array unset.
  // For the same reason the full-length test below has to stand before IsCompressedHeader.
  if (count < 4 || std::memcmp(header, "xof ", 4) != 0) {
    if (!byName || !ImportHasExtension(fileName, ".x")) return {};
    return KFileProblem::NotThisFormat("a DirectX file", "it does not start as one");
  }
  if (count < HeaderSize)
    return KFileProblem::ShorterThanHeader(static_cast<std::int64_t>(count), "a DirectX file");
  if (IsCompressedHeader(header))
    return KFileProblem::NotThisFormat(
        "a text or binary DirectX file",
        "it is a compressed DirectX file, and compressed DirectX files are not read");
  // Reached by a full header that has the signature and is not compressed; it is not tested here
  // for "txt " or "bin ".
  return KFileProblem::NotThisFormat(ReadableForm);
}

// Decides from the header alone, so a file accepted here can still fail in Read. The compressed
// forms get a log line of their own because CheckHeader would turn them down without a word.
bool KImportX::CheckFormat(const std::string& fileName) {
  char header[HeaderSize];
  std::size_t count = 0;
  if (!ReadRegularFileHead(fileName, header, HeaderSize, count) || count != HeaderSize)
    return false;
  if (IsCompressedHeader(header)) {
    WriteErrorLog("KImportX::CheckFormat %s is a compressed DirectX file (%.4s), which is not read",
                  fileName.c_str(), header + 8);
    return false;
  }
  return CheckHeader(header, HeaderSize);
}

bool KImportX::Read(const std::string& fileName) {
  Clear();
  KFileBytes bytes;
  // Taken before the file is read: UnreadProblem gets the count as it stood at the start, which a
  // value taken after the failure could not give.
  const std::uint64_t failures = AllocationFailures();
  if (!ReadRegularFile(fileName, bytes, "KImportX::Read Memory error (file)")) {
    NoteProblem(UnreadProblem(fileName, failures));
    return false;
  }
  return ReadBuffer(bytes.data(), bytes.size());
}

// Brings back the state a read starts from. The frame lists and indexes hold plain pointers to
// records that bones_ owns, so they have to be emptied together with it.
void KImportX::Clear() {
  elements_ = 0;
  endedEarly_ = false;
  countPastEnd_ = false;
  part_.clear();
  nesting_ = 0;
  depth_ = 0;
  unboundBones_.clear();
  frameBones_.clear();
  frameIndex_.clear();
  unboundIndex_.clear();
  bones_.clear();
  materials_.clear();
  materialIndex_.clear();
  meshes_.clear();
  levels_.clear();
  // The root level must exist before any parsing: the readers add their first items to level 0,
  // and BuildScene starts there even when nothing was read.
  levels_.emplace_back();
  text_.Reset(nullptr, 0);
  tokens_ = nullptr;
}

// Parses a file held in memory, which has to stay valid until the call returns; nothing keeps a
// pointer to it afterwards. A failed read ends with the same empty state as Clear leaves.
bool KImportX::ReadBuffer(const char* data, std::size_t size) {
  Clear();
  if (!CheckHeader(data, size, &format_, &doublePrecision_)) {
    WriteErrorLog(
        "KImportX::ReadBuffer file not imported: no header of a text or binary DirectX file");
    NoteProblem(KFileProblem::NotThisFormat(ReadableForm));
    return false;
  }
  const char* body = data + HeaderSize;
  const std::size_t bodySize = size - HeaderSize;
  fileSize_ = size;
  bool read = false;
  std::size_t stopped = 0;  // in the body, where a failed read got to
  // The whole parse runs inside one TryAllocate, so that running out of memory anywhere in it ends
  // here as a failed read, with no checks in the parsers.
  const bool room = TryAllocate([&] {
    if (format_ == Format::Text) {
      text_.Reset(body, bodySize);
      // The body has no brace around it, so the top level is entered as if its opening brace had
      // been read.
      read = ImportTxtFormat(0, nullptr, true);
      stopped = text_.Offset();
    } else {
      KMemoryStream in(body, bodySize);
      KRecordReader reader(in, static_cast<std::int64_t>(bodySize), "KImportX");
      KImportXBinaryTokens tokens(reader, doublePrecision_);
      // The token reader lives on this block's stack and tokens_ borrows it for the length of the
      // parse. The reset after the parse covers the normal way out; the one below the lambda
      // covers leaving by an exception.
      tokens_ = &tokens;
      read = ImportBinFormat(0, nullptr);
      tokens_ = nullptr;
      // Kept within the body, so that HeaderSize + stopped does not pass the end of the data when
      // ReadProblem uses it as a position.
      stopped = static_cast<std::size_t>(
          std::clamp<std::int64_t>(reader.Consumed(), 0, static_cast<std::int64_t>(bodySize)));
      // The problem of a binary file is worked out here, while the record reader still exists. The
      // later call passes a null reader, for which ReadProblem gives an empty problem in the
      // binary form.
      if (!read) NoteProblem(ReadProblem(data, size, stopped, &reader));
    }
  });
  if (!room) {
    WriteErrorLog("KImportX::ReadBuffer Memory error");
    read = false;
  }
  // Whatever the reason logged above, the last line tells where the file
  // stopped being read (some failures of the format have no line of their
  // own).
  if (!read) {
    WriteErrorLog("KImportX::ReadBuffer file not imported: reading stopped at byte %zu of %zu",
                  HeaderSize + stopped, size);
    NoteProblem(ReadProblem(data, size, stopped, nullptr));
  }
  tokens_ = nullptr;
  text_.Reset(nullptr, 0);  // the text is the caller's
  // Nothing of a failed read is kept.
  unboundBones_.erase(std::remove(unboundBones_.begin(), unboundBones_.end(), nullptr),
                      unboundBones_.end());
  if (!read) Clear();
  return read;
}

// Notes that the file stopped inside an object, without failing the read. Several enclosing levels
// may meet the same end as they unwind, so the calls after the first do nothing.
void KImportX::EndEarly() {
  if (endedEarly_) return;
  endedEarly_ = true;
  WriteErrorLog("KImportX file ended early");
  // Kept for an import that then makes nothing of what came before the end.
  NoteProblem(KFileProblem::EndsEarly(static_cast<std::int64_t>(fileSize_), part_));
}

KFileProblem KImportX::ReadProblem(const char* data, std::size_t size, std::size_t stopped,
                                   const KRecordReader* reader) const {
  const auto fileSize = static_cast<std::int64_t>(size);
  // Offsets in the body become offsets in the file. In the binary form a token code takes two
  // bytes, so fewer than two left count as an early end: with a size of 1000 and stopped at 983,
  // the position is 999 and 999 + 2 exceeds 1000.
  const std::size_t at = HeaderSize + stopped;
  if (format_ == Format::Binary) {
    if (reader == nullptr) return {};
    if (reader->Failed()) return KFileProblem::OfReader(*reader, HeaderSize, fileSize, part_);
    // The tokens ran out before the objects they opened were closed.
    if (at + 2 > size) return KFileProblem::EndsEarly(fileSize, part_);
    return KFileProblem::DamagedAtByte(static_cast<std::int64_t>(at), part_);
  }
  // A count too large for the rest of the file is told as a file that ends early, although reading
  // stopped before its end.
  if (countPastEnd_ || at >= size) return KFileProblem::EndsEarly(fileSize, part_);
  const auto line = 1 + std::count(data, data + at, '\n');
  return KFileProblem::DamagedAtLine(line, part_);
}

// Called before nesting_ is raised, so depths 0 to MaxNesting - 1 may open one more level. The
// limit bounds the recursion of the parsers and, through the levels they make, that of BuildLevel.
bool KImportX::EnterLevel() {
  if (nesting_ < MaxNesting) return true;
  WriteErrorLog("KImportX frames nested deeper than %d", MaxNesting);
  return false;
}

// ---------------------------------------------------------------------------
// Records

std::size_t KImportX::AddLevel(KImportXLevel::Kind kind, std::string groupName,
                               KImportXBone* frame) {
  KImportXLevel level;
  level.kind = kind;
  level.groupName = std::move(groupName);
  level.frame = frame;
  levels_.push_back(std::move(level));
  // An index is handed out because levels_ may move its elements when it grows during the nested
  // read. The new level is not yet part of its parent; the caller links it with AddItem once its
  // contents have been read.
  return levels_.size() - 1;
}

// Items keep the order of the calls, which is the order in which BuildLevel makes them.
void KImportX::AddItem(std::size_t level, KImportXItem::Kind kind, std::size_t index) {
  levels_[level].items.push_back({kind, index});
}

bool KImportX::AddMesh(std::size_t level, std::unique_ptr<KImportXMesh> mesh) {
  // The sum runs over all meshes of the file, so many small meshes meet the same limit as a single
  // large one. A mesh of 8 vertices and 12 triangles adds 20.
  elements_ += mesh->vertices.size() + mesh->triangles.size();
  if (elements_ > ElementBudget()) {
    WriteErrorLog("KImportX more vertices and faces than an import may read");
    NoteProblem(ElementBudgetProblem());
    return false;
  }
  // From here on a problem no longer belongs to this mesh. On the refusal above, part_ keeps
  // naming it.
  part_.clear();
  meshes_.push_back(std::move(mesh));
  AddItem(level, KImportXItem::Kind::Mesh, meshes_.size() - 1);
  return true;
}

// Appends without looking for an equal record, and the index stays good until Clear because
// nothing is removed in between. The result is true in every case, so callers use the index alone.
bool KImportX::AddMaterial(KImportMaterial record, std::size_t& index) {
  materials_.push_back(std::move(record));
  index = materials_.size() - 1;
  return true;
}

// The records are allocated one by one, so their addresses hold while bones_ grows. The list given
// gets a pointer that does not own the record.
KImportX::KImportXBone* KImportX::NewBone(std::vector<KImportXBone*>& list) {
  bones_.push_back(std::make_unique<KImportXBone>());
  list.push_back(bones_.back().get());
  return bones_.back().get();
}

// Gives the record for a frame being opened under parent. Skin weights may name a frame before it
// appears, and a name may come back later in the file, so a named frame first looks for a record
// to use again; a frame without a name gets a new one.
KImportX::KImportXBone* KImportX::FindOrAddFrame(const std::string* name, KImportXBone* parent) {
  if (name == nullptr) {
    KImportXBone* bone = NewBone(frameBones_);
    bone->parent = parent;
    frameIndex_.emplace(std::string(), bone);
    return bone;
  }
  // A record that skin weights made for this name is taken over first.
  auto unbound = unboundIndex_.find(*name);
  // The oldest waiting record goes first. It moves from the unbound list to the frames with its
  // weights in place, and its old slot is set to null; ReadBuffer sweeps those nulls out after the
  // parse.
  if (unbound != unboundIndex_.end() && !unbound->second.empty()) {
    KImportXBone* bone = unbound->second.front();
    unbound->second.pop_front();
    *std::find(unboundBones_.begin(), unboundBones_.end(), bone) = nullptr;
    bone->parent = parent;
    frameBones_.push_back(bone);
    frameIndex_.emplace(*name, bone);
  }
  // The first record of the name, unless the frame would become its own
  // ancestor: then the inner frame gets a record of its own.
  auto found = frameIndex_.find(*name);
  if (found != frameIndex_.end()) {
    KImportXBone* bone = found->second;
    bool ancestor = false;
    // Walks from the new parent to the root. Giving a record a parent that lies beneath it would
    // close a ring, and MeshTransform, which follows parents until null, would not end. So a frame
    // "A" inside another "A" falls through to a new record.
    for (const KImportXBone* r = parent; r != nullptr && !ancestor; r = r->parent)
      ancestor = r == bone;
    if (!ancestor) {
      // Using the record again moves it under the new parent; meshes already read keep the
      // transform they were given.
      bone->parent = parent;
      bone->name = *name;
      return bone;
    }
  }
  KImportXBone* bone = NewBone(frameBones_);
  bone->parent = parent;
  bone->name = *name;
  frameIndex_.emplace(*name, bone);
  return bone;
}

// Multiplies from the innermost frame outwards to the root, and the order matters because matrix
// products do not commute. It sees the matrices as they stand at the call, so a
// FrameTransformMatrix that follows a mesh in its frame has no effect on that mesh.
KMatrix KImportX::MeshTransform(const KImportXBone* frame) const {
  KMatrix transform;
  for (const KImportXBone* r = frame; r != nullptr; r = r->parent) transform.Multiply(r->matrix);
  return transform;
}

// Copies the record's colours without their fourth component; emissive is already a single number,
// averaged when the material was read.
void KImportX::ApplyMaterial(const KImportMaterial& record, KMaterialParameters& parameters) {
  parameters.FillColor = KColor(record.faceColor.r, record.faceColor.g, record.faceColor.b);
  parameters.SpecularColor =
      KColor(record.specularColor.r, record.specularColor.g, record.specularColor.b);
  parameters.Shininess = record.power;
  parameters.SelfIllumination = record.emissive;
}

// ---------------------------------------------------------------------------
// Building

bool KImportX::BuildScene(KImportSceneBuilder& builder, std::vector<unsigned>& topLevelIds) {
  // One entry for each material record, null until it is first needed. It is shared by the whole
  // walk, so meshes that refer to the same record get the same material.
  std::vector<KMaterial*> made(materials_.size(), nullptr);
  return BuildLevel(builder, 0, topLevelIds, made);
}

// Makes the items of one level in file order and appends the ids of what stands directly in it to
// ids. A child level collects its own ids first and then becomes a group of them in the parent.
bool KImportX::BuildLevel(KImportSceneBuilder& builder, std::size_t level,
                          std::vector<unsigned>& ids, std::vector<KMaterial*>& made) const {
  // Makes the material at its first use and returns the stored one from then on; null means it
  // could not be made, and the callers stop. The texture name is added in the same branch, so once
  // per material.
  auto material = [&](std::size_t index) {
    if (made[index] == nullptr) {
      const KImportMaterial& record = materials_[index];
      made[index] = builder.CreateMaterial(
          CleanImportName(record.name),
          [&](KMaterialParameters& parameters) { ApplyMaterial(record, parameters); });
      if (made[index] != nullptr && !record.textureFileName.empty())
        builder.AddTextureName(made[index], record.textureFileName);
    }
    return made[index];
  };
  for (const KImportXItem& item : levels_[level].items) {
    if (item.kind == KImportXItem::Kind::Material) {
      // A Material standing in a level is made even when no mesh uses it.
      if (material(item.index) == nullptr) return false;
    } else if (item.kind == KImportXItem::Kind::Mesh) {
      const KImportXMesh& mesh = *meshes_[item.index];
      const std::string name = CleanImportName(mesh.name);
      // A mesh is divided by material slot, and each slot becomes an instance of its own under the
      // mesh's name. A mesh with three slots adds three ids here.
      const std::vector<std::vector<std::uint32_t>> slots = mesh.SlotTriangles();
      for (std::size_t slot = 0; slot < slots.size(); ++slot) {
        KMaterial* slotMaterial = nullptr;
        // The slot number picks an entry of meshMaterials, and that entry is the index into
        // materials_. A slot beyond the list goes to the builder with a null material.
        if (slot < mesh.meshMaterials.size()) {
          slotMaterial = material(mesh.meshMaterials[slot]);
          if (slotMaterial == nullptr) return false;
        }
        unsigned id = 0;
        const std::vector<std::uint32_t>& triangles = slots[slot];
        if (!builder.CreateMeshInstance(
                name,
                [&](KGeometryResource& resource) { return mesh.FillResource(triangles, resource); },
                slotMaterial, id))
          return false;
        ids.push_back(id);
      }
    } else {
      std::vector<unsigned> childIds;
      if (!BuildLevel(builder, item.index, childIds, made)) return false;
      // A level that made nothing, such as an animation set that holds just animations, gives no
      // group.
      if (childIds.empty()) continue;
      unsigned id = 0;
      const KImportXLevel& child = levels_[item.index];
      // The level's matrix is set only for levels without a frame. A frame's own matrix is kept in
      // its record and reaches the meshes through MeshTransform, so it is not handed to the group.
      if (!builder.CreateGroup(CleanImportName(child.groupName), childIds, child.matrix, id)) {
        WriteErrorLog("KImportX create group error with meshes");
        return false;
      }
      ids.push_back(id);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Text

bool KImportX::SkipObject() {
  std::string_view word;
  if (!text_.ReadName(word)) return false;
  return text_.SkipBlock(word == "{");
}

// Adds the log line to the text reader's test; allowName lets a name stand before the brace. The
// position logged counts from the start of the file.
bool KImportX::ReadOpeningBrace(bool allowName) {
  if (text_.ReadOpeningBrace(allowName)) return true;
  if (text_.BytesLeft() == 0)
    WriteErrorLog("KImportX file ends where \"{\" was expected");
  else
    WriteErrorLog("KImportX \"{\" expected before byte %zu", HeaderSize + text_.Offset());
  return false;
}

// Takes a semicolon if one comes next and puts any other word back. False means that the text has
// ended, which ReadMaterial treats as a failure and ReadMeshWithChilds as an early end.
bool KImportX::DropSemicolon() {
  std::string_view word;
  if (!text_.ReadName(word)) return false;
  if (word != ";") text_.UngetName();
  return true;
}

// Reads the objects of one level until its closing brace or the end of the text, and both count as
// success. Pass braceRead as true when the caller has already taken the brace.
bool KImportX::ImportTxtFormat(std::size_t level, KImportXBone* frame, bool braceRead) {
  if (!braceRead && !ReadOpeningBrace(false)) return false;
  for (;;) {
    std::string_view word;
    if (!text_.ReadName(word)) {
      // At nesting 0 the end of the text is the normal end of the file. Deeper down a frame or
      // animation set is still open; returning true lets the enclosing levels keep what they have.
      if (nesting_ > 0) EndEarly();
      return true;
    }
    bool read = true;
    if (word == "}") {
      return true;
    } else if (word == ";" || word == ",") {
      // a separator left over after a closing brace
    } else if (IsWord(word, "template")) {
      read = text_.ReadName(word) && text_.SkipBlock(false);
    } else if (IsWord(word, "Material")) {
      read = ReadTxtMaterial(level);
    } else if (IsWord(word, "Frame")) {
      read = ReadTxtFrame(level, frame);
    } else if (IsWord(word, "AnimationSet")) {
      read = ReadTxtAnimationSet(level);
    } else if (IsWord(word, "Animation")) {
      // The word after "Animation" is its name or its brace. The name is dropped, and the test of
      // the brace relies on && having read the word first.
      read = text_.ReadName(word) && ReadAnimation(word == "{");
    } else if (IsWord(word, "FrameTransformMatrix")) {
      read = ReadTxtFrameTransformMatrix(level, frame);
    } else if (IsWord(word, "Mesh")) {
      if (!text_.ReadName(word)) return false;
      if (word == "{") {
        // A mesh without a name is called "Mesh" in the text form, and its brace is already taken.
        if (!ReadMeshWithChilds(level, frame, "Mesh", true)) {
          WriteErrorLog("KImportX::ImportTxtFormat error during importing mesh");
          return false;
        }
      } else {
        const std::string name(word);
        if (!ReadMeshWithChilds(level, frame, name, false)) {
          WriteErrorLog("KImportX::ImportTxtFormat error during importing mesh %s",
                        CleanImportName(name).c_str());
          return false;
        }
      }
    } else if (IsWord(word, "AnimationKey")) {
      read = text_.SkipBlock(false);
    } else if (word == "{") {
      read = text_.SkipBlock(true);  // a reference to another object
    } else {
      read = SkipObject();
    }
    if (!read) return false;
  }
}

// Opens a frame as a level of its own under the current one. The nesting limit is tested before
// any record is made, and nesting_ is lowered again before the result is looked at, so it stays in
// step on a failure too.
bool KImportX::ReadTxtFrame(std::size_t level, KImportXBone* frame) {
  std::string_view word;
  if (!text_.ReadName(word)) return false;
  if (!EnterLevel()) return false;
  const bool named = word != "{";
  const std::string name = named ? std::string(word) : std::string();
  KImportXBone* record = FindOrAddFrame(named ? &name : nullptr, frame);
  const std::size_t child =
      AddLevel(KImportXLevel::Kind::Frame, named ? name : std::string("Frame"), record);
  ++nesting_;
  const bool read = ImportTxtFormat(child, record, !named);
  --nesting_;
  if (!read) {
    if (named)
      WriteErrorLog("KImportX::ImportTxtFormat error during importing frame %s",
                    CleanImportName(name).c_str());
    return false;
  }
  // Linked after its contents were read, so a level whose read failed is not referred to by its
  // parent.
  AddItem(level, KImportXItem::Kind::Level, child);
  return true;
}

bool KImportX::ReadTxtAnimationSet(std::size_t level) {
  std::string_view word;
  if (!text_.ReadName(word)) return false;
  if (!EnterLevel()) return false;
  const std::size_t child = AddLevel(KImportXLevel::Kind::AnimationSet, "Animation", nullptr);
  ++nesting_;
  // The null frame makes frames inside the set roots without a parent, and sends a matrix found
  // directly in the set to the level.
  const bool read = ImportTxtFormat(child, nullptr, word == "{");
  --nesting_;
  if (!read) return false;
  AddItem(level, KImportXItem::Kind::Level, child);
  return true;
}

bool KImportX::ReadTxtFrameTransformMatrix(std::size_t level, KImportXBone* frame) {
  if (!ReadOpeningBrace(true)) return false;
  // All elements are read into a local matrix first, so a failure halfway leaves the stored one as
  // it was.
  KMatrix matrix;
  for (double& element : matrix.e) {
    float value = 0.0f;
    if (!text_.ReadFloat(value)) return false;
    element = value;
  }
  if (frame != nullptr)
    frame->matrix = matrix;
  else
    levels_[level].matrix = matrix;
  // The brace is already open, so this passes whatever separators remain up to the closing one;
  // without that brace the read fails.
  return text_.SkipBlock(true);
}

bool KImportX::ReadTxtMaterial(std::size_t level) {
  std::string_view word;
  if (!text_.ReadName(word)) return false;
  const bool named = word != "{";
  KImportMaterial record(named ? std::string(word) : std::string());
  if (!ReadMaterial(record, !named)) return false;
  // Copied before the record is moved away. Materials that stand in a level are entered by name,
  // for the references in mesh material lists; those written inside such a list are not.
  const std::string name = record.name;
  std::size_t index = 0;
  AddMaterial(std::move(record), index);
  materialIndex_.emplace(name, index);
  AddItem(level, KImportXItem::Kind::Material, index);
  return true;
}

// Reads the eleven numbers of a material, then its children up to the closing brace. Of the
// children the texture name alone is kept. A text that ends after the numbers and their semicolon
// still gives a material.
bool KImportX::ReadMaterial(KImportMaterial& record, bool opened) {
  if (!opened && !ReadOpeningBrace(false)) return false;
  // Entries 0 to 2 are the face colour, 4 the power, 5 to 7 the specular colour and 8 to 10 the
  // emissive one. Entry 3 is read to keep the place and then left out.
  float v[11];
  for (float& value : v)
    if (!text_.ReadFloat(value)) return false;
  record.faceColor = KColor(v[0], v[1], v[2]);
  // The power is at least 1: a file value of 0.5 becomes 1, while 20 stays.
  record.power = v[4] < 1.0f ? 1.0f : v[4];
  record.specularColor = KColor(v[5], v[6], v[7]);
  // Three emissive components become one strength, their mean: 0.3, 0.6 and 0.9 give 0.6.
  record.emissive = (v[8] + v[9] + v[10]) * (1.0f / 3.0f);
  if (!DropSemicolon()) return false;
  for (;;) {
    std::string_view word;
    if (!text_.ReadName(word)) {
      EndEarly();
      return true;
    }
    if (word == "}") return true;
    if (word == ";" || word == ",") continue;
    if (IsWord(word, "TextureFilename")) {
      if (!ReadOpeningBrace(true) || !text_.ReadString(record.textureFileName)) return false;
      if (!text_.SkipBlock(true)) {
        EndEarly();
        return true;
      }
    } else if (!SkipObject()) {
      return false;
    }
  }
}

// Checks an animation's form and passes over it; nothing of it is stored. A closed animation has
// to have named its frame, while one cut off by the end of the text is let through as an early
// end.
bool KImportX::ReadAnimation(bool braceRead) {
  if (!braceRead && !ReadOpeningBrace(false)) return false;
  // The reference { frame } to the animated frame may stand anywhere among
  // the animation's children; the frame's name is of no use here.
  bool referenced = false;
  std::string_view word;
  for (;;) {
    if (!text_.ReadName(word)) {
      EndEarly();
      return true;
    }
    if (word == "}") {
      if (referenced) return true;
      WriteErrorLog("KImportX animation without the reference { frame } to its frame");
      part_ = "an animation, which does not name its frame";
      return false;
    }
    if (word == ";" || word == ",") continue;
    if (word == "{") {
      // Exactly one word may stand between the braces: "{ Arm }" is taken, while "{ }" and "{ Arm
      // Leg }" fail the read. The tests run from left to right, each on the word just read.
      if (!text_.ReadName(word) || word == "{" || word == "}" || !text_.ReadName(word) ||
          word != "}") {
        WriteErrorLog("KImportX animation whose reference to its frame is not { frame }");
        part_ = "an animation's reference to its frame";
        return false;
      }
      referenced = true;
    } else if (IsWord(word, "AnimationKey")) {
      if (!ReadAnimationKey()) return false;
    } else if (!SkipObject()) {
      return false;
    }
  }
}

// Reads the keys one by one and drops them, checking the type and the number of values. A key of
// type 4 needs 16 values; types 0, 1 and 2 take 3 or 4. A count of keys below 1 reads none.
bool KImportX::ReadAnimationKey() {
  int type = 0;
  int keys = 0;
  if (!ReadOpeningBrace(true) || !text_.ReadInt(type)) return false;
  if (type != 0 && type != 1 && type != 2 && type != 4) {
    WriteErrorLog("Unsupported animation key value (%d)", type);
    return false;
  }
  if (!text_.ReadInt(keys)) return false;
  for (int k = 0; k < keys; ++k) {
    int time = 0;
    int count = 0;
    if (!text_.ReadInt(time) || !text_.ReadInt(count)) return false;
    if (type == 4 && count != 16) {
      WriteErrorLog("Unsupported animation matrix type (%d)", count);
      return false;
    }
    if (type != 4 && count != 3 && count != 4) {
      WriteErrorLog("Unsupported animation type (%d)", count);
      return false;
    }
    for (int i = 0; i < count; ++i) {
      float value = 0.0f;
      if (!text_.ReadFloat(value)) return false;
    }
  }
  return text_.SkipBlock(true);
}

// Holds a count from the file against the text that is left, before memory is reserved or a loop
// is run on it. With 600 bytes left and 6 bytes each, 100 passes and 101 does not. Zero and
// negative counts pass, so callers for which a negative one is wrong test that themselves.
bool KImportX::FitsText(long long count, long long bytesEach, const char* what) {
  if (count <= 0 || count <= static_cast<long long>(text_.BytesLeft()) / bytesEach) return true;
  WriteErrorLog("KImportX::FitsText %s count %lld exceeds the file", what, count);
  countPastEnd_ = true;
  return false;
}

// Reads a mesh in the order the format fixes: vertices, faces, then children in any order. The
// mesh is a local object until AddMesh takes it, so an early return leaves no trace of it in the
// records.
bool KImportX::ReadMeshWithChilds(std::size_t level, KImportXBone* frame, std::string name,
                                  bool braceRead) {
  auto mesh = std::make_unique<KImportXMesh>();
  mesh->name = std::move(name);
  // Taken before the vertices are read, from the frames as they stand now.
  mesh->meshTransform = MeshTransform(frame);
  part_ = "the mesh '" + CleanImportName(mesh->name) + "'";
  if (!braceRead && !ReadOpeningBrace(false)) return false;

  // Each number takes at least two characters: a digit and what ends it.
  int vertexCount = 0;
  // A vertex is three numbers of at least two characters, hence 6. A face has at least its corner
  // count, hence 2 further down.
  if (!text_.ReadInt(vertexCount) || vertexCount < 0 || !FitsText(vertexCount, 6, "vertex"))
    return false;
  mesh->vertices.reserve(static_cast<std::size_t>(vertexCount));
  mesh->textureCoords.reserve(static_cast<std::size_t>(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!text_.ReadFloat(x) || !text_.ReadFloat(y) || !text_.ReadFloat(z) ||
        !mesh->AddVertex(x, y, z))
      return false;
  }

  int faceCount = 0;
  if (!text_.ReadInt(faceCount) || faceCount < 0 || !FitsText(faceCount, 2, "face")) return false;
  // Exact for a mesh of triangles; polygons make more.
  mesh->triangles.reserve(static_cast<std::size_t>(faceCount));
  mesh->triangleSourceFace.reserve(static_cast<std::size_t>(faceCount));
  std::vector<std::uint32_t> corners;
  for (int k = 0; k < faceCount; ++k) {
    int count = 0;
    if (!text_.ReadInt(count)) return false;
    // Tested before the corners are collected, so the list stays within the limit. A count below 1
    // gives an empty list, which AddFace then judges.
    if (count > static_cast<int>(KImportXMesh::MaxPolygonPoints)) {
      WriteErrorLog("KImportX face %d has %d corners, more than %zu", k, count,
                    KImportXMesh::MaxPolygonPoints);
      return false;
    }
    corners.clear();
    for (int i = 0; i < count; ++i) {
      int index = 0;
      if (!text_.ReadInt(index)) return false;
      // The cast keeps the bits, so an index of -1 reaches AddFace as 4294967295. A refusal by
      // AddFace ends the whole read.
      corners.push_back(static_cast<std::uint32_t>(index));
    }
    if (!mesh->AddFace(static_cast<std::uint32_t>(k), corners.data(), corners.size())) return false;
  }

  // The ";" that closes the face list; the end of the file here ends the
  // mesh as it is.
  bool ended = !DropSemicolon();
  while (!ended) {
    std::string_view word;
    if (!text_.ReadName(word)) {
      ended = true;
      break;
    }
    if (word == "}") break;
    if (word == ";" || word == ",") continue;
    // Two results are kept apart: read is false when a child is wrong and the import fails, while
    // childEnded says that the text ran out inside a child.
    bool childEnded = false;
    bool read = true;
    if (IsWord(word, "MeshTextureCoords")) {
      read = ReadOpeningBrace(true) && ReadTxtTextureCoords(*mesh, childEnded);
    } else if (IsWord(word, "MeshMaterialList")) {
      read = ReadOpeningBrace(true) && ReadTxtMaterialList(*mesh, childEnded);
    } else if (IsWord(word, "SkinWeights")) {
      // The weights belong to the bone and not to the mesh, which is why the mesh is not passed.
      read = ReadOpeningBrace(true) && ReadTxtSkinWeights(childEnded);
    } else {
      read = SkipObject();
    }
    if (!read) return false;
    if (childEnded) {
      // The file ends inside a child: the mesh is not made.
      EndEarly();
      return true;
    }
  }
  // The end of the text between two children, unlike one inside a child, keeps the mesh, since its
  // vertices and faces are complete.
  if (ended) EndEarly();
  return AddMesh(level, std::move(mesh));
}

// Appends count pairs to the mesh. A negative count passes FitsText and adds none. The missing
// closing brace is told through ended, not as a failure, so that the caller can treat it as an
// early end.
bool KImportX::ReadTxtTextureCoords(KImportXMesh& mesh, bool& ended) {
  int count = 0;
  if (!text_.ReadInt(count) || !FitsText(count, 4, "texture coordinate")) return false;
  for (int i = 0; i < count; ++i) {
    float u = 0.0f, v = 0.0f;
    if (!text_.ReadFloat(u) || !text_.ReadFloat(v)) return false;
    mesh.textureCoords.emplace_back(u, v);
  }
  ended = !text_.SkipBlock(true);
  return true;
}

// Reads the slot of each face and then the materials behind the slots. The place of a material in
// meshMaterials is its slot number, so every material taken must add exactly one entry, or the
// face indices would point to the wrong ones.
bool KImportX::ReadTxtMaterialList(KImportXMesh& mesh, bool& ended) {
  int materialCount = 0;
  int indexCount = 0;
  if (!text_.ReadInt(materialCount) || !text_.ReadInt(indexCount) || indexCount < 0 ||
      !FitsText(indexCount, 2, "face index"))
    return false;
  mesh.materialCount = materialCount;
  mesh.faceMaterials.reserve(mesh.faceMaterials.size() + static_cast<std::size_t>(indexCount));
  for (int i = 0; i < indexCount; ++i) {
    int index = 0;
    if (!text_.ReadInt(index)) return false;
    mesh.faceMaterials.push_back(static_cast<std::uint32_t>(index));
  }
  // Counts materials and not words: separators and objects of other types are passed over without
  // using up one of the materialCount places.
  for (int taken = 0; taken < materialCount;) {
    std::string_view word;
    if (!text_.ReadName(word)) return false;
    if (word == ";" || word == ",") continue;
    std::size_t index = 0;
    if (word == "{") {
      // A reference by name: the first Material of that name read so far
      // outside a mesh, else a default record.
      if (!text_.ReadName(word)) return false;
      const std::string name = word == "}" ? std::string() : std::string(word);
      auto found = word == "}" ? materialIndex_.end() : materialIndex_.find(name);
      if (found != materialIndex_.end())
        index = found->second;
      else
        AddMaterial(KImportMaterial(), index);
      if (word != "}") {
        if (!text_.ReadName(word)) return false;
        if (word != "}" && !text_.SkipBlock(true)) return false;
      }
    } else if (IsWord(word, "Material")) {
      if (!text_.ReadName(word)) return false;
      const bool named = word != "{";
      KImportMaterial record(named ? std::string(word) : std::string());
      if (!ReadMaterial(record, !named)) {
        if (named)
          WriteErrorLog("KImportX::ReadMeshWithChilds error during importing material %s",
                        CleanImportName(record.name).c_str());
        return false;
      }
      AddMaterial(std::move(record), index);
    } else {
      // An object of another type is skipped as a whole. If the text ends within it, the caller
      // learns of an early end.
      if (!text_.SkipBlock(false)) {
        ended = true;
        return true;
      }
      continue;
    }
    mesh.meshMaterials.push_back(index);
    ++taken;
  }
  ended = !text_.SkipBlock(true);
  return true;
}

// Stores the weights and the offset matrix in the record of the bone named. If that bone already
// has weights, the new ones replace them.
bool KImportX::ReadTxtSkinWeights(bool& ended) {
  std::string boneName;
  if (!text_.ReadString(boneName)) return false;
  KImportXBone* bone = nullptr;
  auto found = frameIndex_.find(boneName);
  if (found != frameIndex_.end()) {
    bone = found->second;
  } else {
    // No frame of that name has been read yet, so a record is made to wait for it. Every such
    // block makes its own, even for a name that is already waiting; FindOrAddFrame later takes
    // them in the order they came.
    bone = NewBone(unboundBones_);
    bone->name = boneName;
    unboundIndex_[boneName].push_back(bone);
  }
  int count = 0;
  // A weight takes an index and a value of two characters each, hence 4.
  if (!text_.ReadInt(count) || !FitsText(count, 4, "weight")) return false;
  bone->weights.assign(count > 0 ? static_cast<std::size_t>(count) : 0, {0, 0.0f});
  // The file lists all indices first and all weights after them, so the pairs are filled in two
  // passes: with 2, then 0, 1, then 0.5, 0.25 they become (0, 0.5) and (1, 0.25).
  for (auto& entry : bone->weights)
    if (!text_.ReadInt(entry.first)) return false;
  for (auto& entry : bone->weights)
    if (!text_.ReadFloat(entry.second)) return false;
  for (double& element : bone->offsetMatrix.e) {
    float value = 0.0f;
    if (!text_.ReadFloat(value)) return false;
    element = value;
  }
  ended = !text_.SkipBlock(true);
  return true;
}

// ---------------------------------------------------------------------------
// Binary

bool KImportX::ExpectCode(std::uint16_t code, const char* message) {
  std::uint16_t read = 0;
  if (!tokens_->ReadCode(read)) return false;
  if (read != code) return tokens_->Fail(message);
  return true;
}

// Reads the objects of one level from the tokens. depth_ counts open braces, and the caller has
// already counted the one that opened this level. In a frame entered at depth 1, stop is 0: an
// unknown object inside goes to 2 and back to 1, and the frame's own brace then brings 0 and ends
// the loop.
bool KImportX::ImportBinFormat(std::size_t level, KImportXBone* frame) {
  const std::int64_t stop = depth_ - 1;
  std::string text;
  for (;;) {
    std::uint16_t code = 0;
    // False stands for the end of the tokens as well as for an error, and Failed tells them apart.
    // At depth 0 the end is the normal one; with braces open it is noted and what was read is
    // kept.
    if (!tokens_->ReadCode(code)) {
      if (tokens_->Failed()) return false;
      if (depth_ > 0) EndEarly();
      return true;
    }
    bool dropped = false;
    // Data that belongs to no object read here is consumed by DropData, so the loop passes an
    // unknown object token by token. A Frame or Mesh inside one is therefore still read, as part
    // of this level.
    if (!tokens_->DropData(code, dropped)) return false;
    if (dropped) continue;
    bool read = true;
    switch (code) {
      case KImportXBinaryTokens::TokenName:
        // Names other than the three below are ignored and their braces counted. Materials outside
        // a mesh and animations are thus not stored in the binary form.
        if (!tokens_->ImportBinTokenName(text, true)) return false;
        if (text == "Frame")
          read = ReadBinFrame(level, frame);
        else if (text == "Mesh")
          read = ReadBinObjectMesh(level, frame);
        else if (text == "FrameTransformMatrix")
          read = ReadBinFrameTransformMatrix(frame);
        break;
      case KImportXBinaryTokens::TokenOBrace:
        ++depth_;
        break;
      case KImportXBinaryTokens::TokenCBrace:
        if (--depth_ == stop) return true;
        break;
      case KImportXBinaryTokens::TokenTemplate:
        read = tokens_->ImportBinTokenTemplate();
        break;
      default:
        return tokens_->Fail("Unknown token found");
    }
    if (!read) return false;
  }
}

bool KImportX::ReadBinFrame(std::size_t level, KImportXBone* frame) {
  std::uint16_t code = 0;
  if (!tokens_->ReadCode(code)) return false;
  if (!EnterLevel()) return false;
  KImportXBone* record = nullptr;
  std::string groupName = "Frame";
  if (code == KImportXBinaryTokens::TokenName) {
    std::string name;
    if (!tokens_->ImportBinTokenName(name, true) ||
        !ExpectCode(KImportXBinaryTokens::TokenOBrace, "Unsupported frame member"))
      return false;
    record = FindOrAddFrame(&name, frame);
    groupName = name;
  } else if (code == KImportXBinaryTokens::TokenOBrace) {
    record = FindOrAddFrame(nullptr, frame);
  } else {
    return tokens_->Fail("Unsupported frame member 2");
  }
  // Counts the brace that either branch above has taken. ImportBinFormat works out its stop from
  // this depth, so the count has to come before the call; the closing brace is taken off in there.
  ++depth_;
  const std::size_t child = AddLevel(KImportXLevel::Kind::Frame, std::move(groupName), record);
  ++nesting_;
  const bool read = ImportBinFormat(child, record);
  --nesting_;
  if (!read) return false;
  AddItem(level, KImportXItem::Kind::Level, child);
  return true;
}

// Takes an optional name and the brace. A mesh without a name keeps an empty one here, where the
// text form uses "Mesh".
bool KImportX::ReadBinObjectMesh(std::size_t level, KImportXBone* frame) {
  std::uint16_t code = 0;
  if (!tokens_->ReadCode(code)) return false;
  std::string name;
  if (code == KImportXBinaryTokens::TokenName) {
    if (!tokens_->ImportBinTokenName(name, true) ||
        !ExpectCode(KImportXBinaryTokens::TokenOBrace, "Unsupported mesh member"))
      return false;
  } else if (code != KImportXBinaryTokens::TokenOBrace) {
    return tokens_->Fail("Unsupported mesh member 2");
  }
  ++depth_;
  return ReadBinMesh(level, frame, std::move(name));
}

// Takes an object's opening brace, with or without a name before it, and does not count it in
// depth_. A caller must therefore also take the closing brace itself, as with ExpectCode, or the
// levels above would end at the wrong one.
bool KImportX::ExpectOpening(const char* message) {
  std::uint16_t code = 0;
  if (!tokens_->ReadCode(code)) return false;
  if (code == KImportXBinaryTokens::TokenName) {
    std::string name;  // the object's own name, of no use here
    if (!tokens_->ImportBinTokenName(name, true) || !tokens_->ReadCode(code)) return false;
  }
  if (code != KImportXBinaryTokens::TokenOBrace) return tokens_->Fail(message);
  return true;
}

bool KImportX::ReadBinFrameTransformMatrix(KImportXBone* frame) {
  std::vector<float> values;
  if (!ExpectOpening("Unsupported FrameTransformMatrix member 0") ||
      !ExpectCode(KImportXBinaryTokens::TokenFloatList,
                  "Unsupported FrameTransformMatrix member 1") ||
      !tokens_->ImportBinTokenFloatList(values, true))
    return false;
  // Without a frame the matrix is read for its form and dropped. With one, up to 16 values are
  // copied; a shorter list leaves the remaining elements as they were, and further values are
  // ignored.
  if (frame != nullptr) {
    if (!AllFinite(values, 16)) return tokens_->Fail("KImportX matrix is not finite");
    for (std::size_t i = 0; i < values.size() && i < 16; ++i) frame->matrix.e[i] = values[i];
  }
  return ExpectCode(KImportXBinaryTokens::TokenCBrace, "Unsupported FrameTransformMatrix member 2");
}

// Reads the four leading lists in their fixed order and then the children until the mesh's brace
// closes. The caller has already counted that brace in depth_.
bool KImportX::ReadBinMesh(std::size_t level, KImportXBone* frame, std::string name) {
  auto mesh = std::make_unique<KImportXMesh>();
  mesh->name = std::move(name);
  mesh->meshTransform = MeshTransform(frame);
  part_ = mesh->name.empty() ? "a mesh" : "the mesh '" + CleanImportName(mesh->name) + "'";
  const std::int64_t entry = depth_;
  std::vector<std::uint32_t> integers;
  std::vector<float> floats;
  std::string text;

  std::uint16_t code = 0;
  if (!tokens_->ReadCode(code)) return false;
  if (code != KImportXBinaryTokens::TokenIntegerList)
    return tokens_->Fail("Unsupported mesh member 1");
  if (!tokens_->ImportBinTokenIntegerList(integers, true)) return false;
  if (integers.size() != 1) return tokens_->Fail("Unsupported mesh member 1 size");
  // Copied out here because the same vector is used again for the face list.
  const std::uint64_t vertexCount = integers[0];

  if (!tokens_->ReadCode(code)) return false;
  if (code != KImportXBinaryTokens::TokenFloatList)
    return tokens_->Fail("Unsupported mesh member 2");
  if (!tokens_->ImportBinTokenFloatList(floats, true)) return false;
  // Whole triples are counted: 11 floats hold 3 vertices, so a count of 4 is refused. Floats
  // beyond the count are ignored.
  if (floats.size() / 3 < vertexCount)
    return tokens_->Fail("KImportX::ReadBinMesh vertex list shorter than its count");
  mesh->vertices.reserve(vertexCount);
  for (std::size_t i = 0; i < vertexCount; ++i)
    if (!mesh->AddVertex(floats[3 * i], floats[3 * i + 1], floats[3 * i + 2])) return false;

  if (!tokens_->ReadCode(code)) return false;
  if (code != KImportXBinaryTokens::TokenIntegerList)
    return tokens_->Fail("Unsupported mesh member 3");
  if (!tokens_->ImportBinTokenIntegerList(integers, true)) return false;
  if (integers.empty()) return tokens_->Fail("Unsupported mesh member 3 size");
  const std::uint32_t faceCount = integers[0];
  // The triangles the faces make, counted first for the room they take.
  std::size_t made = 0;
  // The list is the face count, then for each face its corner count and its corners. {2, 3,0,1,2,
  // 4,0,2,3,4} gives 1 + 2 = 3 triangles. This pass just stops at a list that is too short; the
  // second one reports it.
  std::size_t cursor = 1;
  for (std::uint32_t k = 0; k < faceCount && cursor < integers.size(); ++k) {
    const std::uint32_t count = integers[cursor++];
    // Compared with what is left rather than by adding to cursor, so a huge count cannot wrap. It
    // also keeps cursor from passing the end, on which the subtraction relies.
    if (count > integers.size() - cursor) break;
    // The test keeps a face of fewer than 3 corners from wrapping below zero in the unsigned
    // subtraction.
    if (count >= 3) made += count - 2;
    cursor += count;
  }
  mesh->triangles.reserve(made);
  mesh->triangleSourceFace.reserve(made);
  cursor = 1;
  for (std::uint32_t k = 0; k < faceCount; ++k) {
    if (cursor >= integers.size())
      return tokens_->Fail("KImportX::ReadBinMesh face list shorter than its count");
    const std::uint32_t count = integers[cursor++];
    if (count > integers.size() - cursor)
      return tokens_->Fail("KImportX::ReadBinMesh face list shorter than its count");
    if (!mesh->AddFace(k, integers.data() + cursor, count)) return false;
    cursor += count;
  }

  for (;;) {
    if (!tokens_->ReadCode(code)) {
      if (tokens_->Failed()) return false;
      // The vertices and faces are complete at this point, so the loop is left and the mesh is
      // still added.
      EndEarly();
      break;
    }
    bool dropped = false;
    if (!tokens_->DropData(code, dropped)) return false;
    if (dropped) continue;
    bool read = true;
    // A break inside the switch leaves just the switch, so the end of the mesh is carried out of
    // it in this flag.
    bool closed = false;
    switch (code) {
      case KImportXBinaryTokens::TokenName:
        if (!tokens_->ImportBinTokenName(text, true)) return false;
        if (text == "MeshTextureCoords")
          read = ReadBinTextureCoords(*mesh);
        else if (text == "MeshMaterialList")
          read = ReadBinMaterialList(*mesh);
        break;
      case KImportXBinaryTokens::TokenOBrace:
        ++depth_;
        break;
      case KImportXBinaryTokens::TokenCBrace:
        // With the mesh entered at depth 2, the brace that brings depth_ to 1 is its own; braces
        // of unknown children stay above that.
        closed = --depth_ == entry - 1;
        break;
      case KImportXBinaryTokens::TokenTemplate:
        read = tokens_->ImportBinTokenTemplate();
        break;
      default:
        return tokens_->Fail("Unknown token found");
    }
    if (!read) return false;
    if (closed) break;
  }
  return AddMesh(level, std::move(mesh));
}

// Takes the whole object, both braces included, so depth_ is unchanged for the loop in
// ReadBinMesh. The mesh gets its coordinates after every check has passed.
bool KImportX::ReadBinTextureCoords(KImportXMesh& mesh) {
  std::vector<std::uint32_t> integers;
  std::vector<float> floats;
  std::uint16_t code = 0;
  if (!ExpectOpening("Unsupported MeshTextureCoords member 0") ||
      !ExpectCode(KImportXBinaryTokens::TokenIntegerList,
                  "Unsupported MeshTextureCoords member 1") ||
      !tokens_->ImportBinTokenIntegerList(integers, true))
    return false;
  if (integers.size() != 1) return tokens_->Fail("Unsupported MeshTextureCoords member 1 size");
  if (!tokens_->ReadCode(code)) return false;
  if (code != KImportXBinaryTokens::TokenFloatList)
    return tokens_->Fail("Unsupported MeshTextureCoords member 2");
  if (!tokens_->ImportBinTokenFloatList(floats, true)) return false;
  const std::uint64_t count = integers[0];
  // Whole pairs are counted: 7 floats hold 3 coordinates.
  if (floats.size() / 2 < count)
    return tokens_->Fail(
        "KImportX::ReadBinTextureCoords texture coordinate list shorter than its count");
  if (!ExpectCode(KImportXBinaryTokens::TokenCBrace, "Unsupported MeshTextureCoords member 3"))
    return false;
  mesh.textureCoords.reserve(mesh.textureCoords.size() + count);
  for (std::size_t i = 0; i < count; ++i)
    mesh.textureCoords.emplace_back(floats[2 * i], floats[2 * i + 1]);
  return true;
}

// Reads the list of face slots and then the materials, which in this form have to be written out
// in the list; anything else in their place fails the read.
bool KImportX::ReadBinMaterialList(KImportXMesh& mesh) {
  std::vector<std::uint32_t> integers;
  if (!ExpectOpening("Unsupported MeshMaterialList member 0") ||
      !ExpectCode(KImportXBinaryTokens::TokenIntegerList,
                  "Unsupported MeshMaterialList member 1") ||
      !tokens_->ImportBinTokenIntegerList(integers, true))
    return false;
  if (integers.size() < 2) return tokens_->Fail("Unsupported MeshMaterialList member 1 size");
  // The first integer is the number of materials, the second that of the face indices, and the
  // indices follow. As a signed number a count of 2147483648 or more turns negative, and the loop
  // below does not run.
  const auto materialCount = static_cast<std::int32_t>(integers[0]);
  const std::uint64_t indexCount = integers[1];
  if (integers.size() - 2 < indexCount)
    return tokens_->Fail("KImportX::ReadBinMaterialList face index list shorter than its count");
  mesh.materialCount = materialCount;
  mesh.faceMaterials.insert(mesh.faceMaterials.end(), integers.begin() + 2,
                            integers.begin() + 2 + static_cast<std::ptrdiff_t>(indexCount));
  for (std::int32_t j = 0; j < materialCount; ++j) {
    std::uint16_t code = 0;
    std::string word;
    if (!tokens_->ReadCode(code)) return false;
    if (code != KImportXBinaryTokens::TokenName)
      return tokens_->Fail("Unsupported MeshMaterial member 1");
    if (!tokens_->ImportBinTokenName(word, true)) return false;
    if (word != "Material") return tokens_->Fail("Unsupported MeshMaterial member 1 value");
    // An optional name of the material's own, then its brace.
    std::string name;
    if (!tokens_->ReadCode(code)) return false;
    if (code == KImportXBinaryTokens::TokenName) {
      if (!tokens_->ImportBinTokenName(name, true) || !tokens_->ReadCode(code)) return false;
    }
    if (code != KImportXBinaryTokens::TokenOBrace)
      return tokens_->Fail("Unsupported MeshMaterial member 2");
    // ReadBinMaterial expects its opening brace to be counted and takes it off again at the
    // closing one.
    ++depth_;
    KImportMaterial record(name);
    if (!ReadBinMaterial(record)) return false;
    std::size_t index = 0;
    AddMaterial(std::move(record), index);
    // Added in file order, one for each pass, so that the position is the slot number the face
    // indices use.
    mesh.meshMaterials.push_back(index);
  }
  std::uint16_t code = 0;
  // This brace closes the list opened by ExpectOpening, which did not count it, so depth_ is left
  // alone.
  return tokens_->ReadCode(code) && code == KImportXBinaryTokens::TokenCBrace;
}

// Reads the values and the texture name of one material up to its closing brace, with the same
// places for the values as in ReadMaterial.
bool KImportX::ReadBinMaterial(KImportMaterial& record) {
  const std::int64_t end = depth_ - 1;
  std::vector<float> floats;
  std::string text;
  std::uint16_t code = 0;
  if (!tokens_->ReadCode(code)) return false;
  if (code != KImportXBinaryTokens::TokenFloatList)
    return tokens_->Fail("Unsupported material member 1");
  if (!tokens_->ImportBinTokenFloatList(floats, true)) return false;
  if (!AllFinite(floats, 11)) return tokens_->Fail("KImportX material value is not finite");
  // Each group of values is used just when the list reaches far enough, and the others keep the
  // record's defaults. A list of 8 values sets both colours and the power but leaves emissive
  // alone.
  if (floats.size() >= 4) record.faceColor = KColor(floats[0], floats[1], floats[2]);
  if (floats.size() >= 8) {
    record.power = floats[4] < 1.0f ? 1.0f : floats[4];
    record.specularColor = KColor(floats[5], floats[6], floats[7]);
  }
  if (floats.size() >= 11) record.emissive = (floats[8] + floats[9] + floats[10]) * (1.0f / 3.0f);
  for (;;) {
    if (!tokens_->ReadCode(code)) {
      if (tokens_->Failed()) return false;
      EndEarly();
      return true;
    }
    bool dropped = false;
    if (!tokens_->DropData(code, dropped)) return false;
    if (dropped) continue;
    bool read = true;
    switch (code) {
      case KImportXBinaryTokens::TokenName:
        if (!tokens_->ImportBinTokenName(text, true)) return false;
        if (text == "TextureFilename") {
          // The texture object is taken from its opening to its closing brace in one go, so its
          // braces do not disturb depth_.
          if (!ExpectOpening("Unsupported TextureFilename member 0") ||
              !ExpectCode(KImportXBinaryTokens::TokenString,
                          "Unsupported TextureFilename member 1") ||
              !tokens_->ImportBinTokenString(record.textureFileName, true) ||
              !ExpectCode(KImportXBinaryTokens::TokenCBrace,
                          "Unsupported TextureFilename member 2"))
            return false;
        }
        break;
      case KImportXBinaryTokens::TokenOBrace:
        ++depth_;
        break;
      case KImportXBinaryTokens::TokenCBrace:
        // The material's own brace is the one that brings the depth below where it was at entry;
        // those of unknown children merely return to that depth.
        if (--depth_ == end) return true;
        break;
      default:
        return tokens_->Fail("Unknown token found");
    }
    if (!read) return false;
  }
}
