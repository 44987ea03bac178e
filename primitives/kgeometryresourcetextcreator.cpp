/*
 * Builds a text as an array of placed letters and moves its parameter block to and from streams.
 * Create walks the characters, makes or refills one letter resource in the scene for each distinct
 * character with an outline, and adds an array element for every place such a letter is used. The
 * letters take the ids right after the text's own, in order of first appearance, so a rebuild
 * finds and reuses them. Ids the new text no longer needs are cleared at the end.
 */
#include "primitives/kgeometryresourcetextcreator.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kstreamutils.h"
#include "core/ktextencoding.h"
#include "fonts/kfontdevice.h"
#include "mesh/kfontoutline.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kgeometryresourcearray.h"
#include "mesh/kmeshscene.h"
#include "primitives/kgeometryresourcefontcreator.h"

namespace {

const char* const ClassName = "KGeometryResourceTextCreator";

// What Create knows of a character code during one build.
enum class Known : unsigned char { No, Letter, Dropped };

}  // namespace

KGeometryResourceTextCreator::KGeometryResourceTextCreator(KHistory* history,
                                                           KGeometryResource* resource,
                                                           int materialId)
    : KGeometryResourceParametricCreator(history, resource, materialId) {}

float KGeometryResourceTextCreator::ClampSize(float value) { return SizeRange.Clamp(value); }

float KGeometryResourceTextCreator::ClampSplitSize(float value) {
  return SplitSizeRange.Clamp(value);
}

float KGeometryResourceTextCreator::ClampHeight(float value) { return HeightRange.Clamp(value); }

int KGeometryResourceTextCreator::ClampSegments(int value) { return SegmentsRange.Clamp(value); }

void KGeometryResourceTextCreator::SetSize(float value, bool commit) {
  SetField(&Block::Size, ClampSize(value), commit);
}
void KGeometryResourceTextCreator::SetSplitSize(float value, bool commit) {
  SetField(&Block::SplitSize, ClampSplitSize(value), commit);
}
void KGeometryResourceTextCreator::SetHeight(float value, bool commit) {
  SetField(&Block::Height, ClampHeight(value), commit);
}
void KGeometryResourceTextCreator::SetSegments(int value, bool commit) {
  SetField(&Block::Segments, ClampSegments(value), commit);
}
void KGeometryResourceTextCreator::SetExtrude(bool value, bool commit) {
  SetField(&Block::Extrude, value, commit);
}

// Text and font name are stored as given; whether the font can be selected shows only in Create.
void KGeometryResourceTextCreator::SetText(const std::string& value, bool commit) {
  SetField(&Block::Text, value, commit);
}

void KGeometryResourceTextCreator::SetFontName(const std::string& value, bool commit) {
  SetField(&Block::FontName, value, commit);
}

void KGeometryResourceTextCreator::RemoveLetter(unsigned id) {
  KMeshScene* scene = GetScene();
  if (scene == nullptr) return;
  KGeometryResource* resource = scene->GetGeometryResource(id);
  // The text's own resource must survive, as this creator works on it; an id with no resource is
  // simply skipped.
  if (resource == nullptr || resource == Resource) return;
  // Nothing refers to a resource under a letter id once it left the scene:
  // it goes with the pointer handed back.
  scene->RemoveGeometryResource(id);
}

bool KGeometryResourceTextCreator::Create() {
  // The cast also gives null for a null Resource, so one test covers both cases.
  auto* array = dynamic_cast<KGeometryResourceArray*>(Resource);
  if (array == nullptr) return false;
  KMeshScene* scene = GetScene();
  if (scene == nullptr) {
    WriteErrorLog("Internal error. Text creator needs parent scene");
    return false;
  }
  // A document may hold values no setter gives; the font and the curves are
  // made with the values the setters would have stored.
  const KGeometryResourceTextCreatorParameters& p = CreatorParameters;
  KFontDevice device;
  // Font size and segment length are both scaled by 10, which keeps them in the same unit. The
  // size is also cut to a whole number: a clamped 12.34 selects 123.
  if (!device.SelectFont(p.FontName, static_cast<int>(ClampSize(p.Size) * 10.0f))) return false;
  const float segment = ClampSplitSize(p.SplitSize) * 10.0f;

  const unsigned textId = Resource->Id;
  // What the build knows of each character, and the letter of each one
  // that has an outline.
  std::map<char32_t, Known> known;
  std::map<char32_t, unsigned> letterOf;
  int count = 0;
  double pen = 0.0;
  // The array is emptied only after the font was selected, so a font that fails leaves the old
  // elements in place.
  array->Clear();

  // The text's characters go to the font as Unicode code points.
  for (std::size_t at = 0; at < p.Text.size();) {
    const char32_t code = KTextEncoding::Next(p.Text, at);
    int advance = 0;
    // A code new to the map starts as No, the enumerator with value 0. A character with an empty
    // outline stays No: it gets no element or id, is looked up again each time, and still moves
    // the pen.
    if (known[code] == Known::No) {
      KFontOutlineContours outline;
      if (!KFontOutline::GetFontOutline(device, code, outline, segment, advance)) return false;
      if (!outline.empty() && count >= LetterIds) {
        // No id is left for this character: it is not drawn.
        known[code] = Known::Dropped;
      } else if (!outline.empty()) {
        // Letter ids follow the text's id without gaps. For a text with id 40, "abca" gives a 41,
        // b 42 and c 43, with four elements, the first and last both naming 41.
        const unsigned id = textId + static_cast<unsigned>(count) + 1;
        KGeometryResource* letter = scene->GetGeometryResource(id);
        // An id held by another kind of resource is freed first; the pointer is reset because its
        // resource is gone, which leads to a new letter below.
        if (letter != nullptr && letter->GetCreatorType() != CreatorTypeLetter) {
          RemoveLetter(id);
          letter = nullptr;
        }
        // made owns a new letter until the scene takes it, so a return before that frees it. It
        // stays null for a reused letter, which the scene already owns.
        std::unique_ptr<KGeometryResource> made;
        if (letter == nullptr) {
          made = MakeUniqueOrLog<KGeometryResource>(
              nullptr, scene, nullptr, id, Parameters.MaterialId, CreatorTypeLetter, "", "");
          if (made == nullptr) return false;
          letter = made.get();
        }
        if (auto* font = dynamic_cast<KGeometryResourceFontCreator*>(letter->Creator.get())) {
          // A reused letter may have stood for another character or other settings, so its
          // parameters and outline are set anew on every build.
          font->Parameters = Parameters;
          font->LetterParameters.Segments = p.Segments;
          font->LetterParameters.Height = p.Height;
          font->LetterParameters.Extrude = p.Extrude;
          font->Create(outline);
        }
        // A new letter joins the scene only after its outline was built.
        if (made != nullptr && !scene->AddGeometryResource(std::move(made))) return false;
        known[code] = Known::Letter;
        letterOf[code] = id;
        ++count;
        array->Elements.push_back(
            KGeometryResourceArrayElement{id, KVector(static_cast<float>(pen), 0.0f, 0.0f)});
      }
    } else {
      // For a known character only the advance is needed. A dropped one gets no element but keeps
      // its space in the line.
      advance = KFontOutline::GetCharAdvance(device, code);
      if (known[code] == Known::Letter)
        array->Elements.push_back(KGeometryResourceArrayElement{
            letterOf[code], KVector(static_cast<float>(pen), 0.0f, 0.0f)});
    }
    // Advances are thousandths of a unit: with advances of 600 and 250 the first three characters
    // stand at 0, 0.6 and 0.85. The pen moves after the element is placed, so an element marks
    // where its character starts.
    pen = static_cast<float>(pen + static_cast<double>(static_cast<unsigned>(advance)) * 0.001);
  }

  // If the text went from five distinct letters to three, the ids textId + 4 and textId + 5 are
  // removed here. The early returns above skip this, leaving old letters in the scene.
  for (int j = count; j < LetterIds; ++j) RemoveLetter(textId + static_cast<unsigned>(j) + 1);
  return true;
}

// The order of the fields is the format; both loaders read the same seven in turn, the two texts
// last.
bool KGeometryResourceTextCreator::SaveData(std::ostream& out, int& size) {
  const KGeometryResourceTextCreatorParameters& p = CreatorParameters;
  return KStreamUtils::Save(out, size, p.Extrude, SavingMessage(ClassName, 1).c_str()) &&
         KStreamUtils::Save(out, size, p.Size, SavingMessage(ClassName, 2).c_str()) &&
         KStreamUtils::Save(out, size, p.SplitSize, SavingMessage(ClassName, 3).c_str()) &&
         KStreamUtils::Save(out, size, p.Height, SavingMessage(ClassName, 4).c_str()) &&
         KStreamUtils::Save(out, size, static_cast<unsigned>(p.Segments),
                            SavingMessage(ClassName, 5).c_str()) &&
         KStreamUtils::SaveText(out, size, p.Text, SavingMessage(ClassName, 6).c_str()) &&
         KStreamUtils::SaveText(out, size, p.FontName, SavingMessage(ClassName, 7).c_str());
}

// The block is filled in place and without clamping, which is left to Create; a failed read keeps
// the fields already taken.
bool KGeometryResourceTextCreator::LoadData(std::istream& in, int size) {
  KGeometryResourceTextCreatorParameters& p = CreatorParameters;
  KRecordReader reader(in, size, ClassName);
  // The segment count is stored as uint32; its bits go into the int field.
  // A text's length must fit in the rest of the body.
  return reader.Read(p.Extrude, 1) && reader.Read(p.Size, 2) && reader.Read(p.SplitSize, 3) &&
         reader.Read(p.Height, 4) && reader.Read(p.Segments, 5) &&
         reader.ReadDocumentText(p.Text, 6) && reader.ReadDocumentText(p.FontName, 7) &&
         reader.SkipRest(8);
}

bool KGeometryResourceTextCreator::LoadParameters(std::istream& in) {
  Version0Reader v0(in);
  KGeometryResourceTextCreatorParameters& p = CreatorParameters;
  return v0.Read(p.Extrude) && v0.Read(p.Size) && v0.Read(p.SplitSize) && v0.Read(p.Height) &&
         v0.Read(p.Segments) && v0.Read(p.Text) && v0.Read(p.FontName);
}
