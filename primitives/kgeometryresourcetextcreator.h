#pragma once

#include "primitives/kgeometryresourceparametriccreator.h"
#include "primitives/kgeometryresourcetextcreatorparameters.h"

// The 3D text (type 8): one line of solid or flat letters. Its resource is an
// array (KGeometryResourceArray) with one element a character, placed at the
// running pen position along x; each distinct character is one letter
// resource (type 201) in the scene, meshed once and drawn at every
// occurrence.
//
// A text resource with id N owns the ids N + 1 to N + 128: the k-th distinct
// character with an outline gets the letter N + k. Characters beyond the
// 128th distinct one get no letter (they are not drawn, but still advance
// the pen), so a text never reaches ids outside its range. Letters have no
// history and are never saved; every Create makes them anew, reusing the
// letters of the last build by id, and removes (and frees) the letters its
// text no longer needs.
class KGeometryResourceTextCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceTextCreator,
                                                KGeometryResourceTextCreatorParameters> {
 public:
  static constexpr int LetterIds = 128;

  KGeometryResourceTextCreator(KHistory* history, KGeometryResource* resource, int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  // Rebuilds the letters and the array's elements. False, changing nothing,
  // while the resource is not an array (during its construction); false
  // with a log line without a scene; false when the font or an outline
  // cannot be read, keeping what was built up to that character.
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeText; }
  int GetChildResourceCount() override { return LetterIds; }
  KGeometryResourceTextCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  // Setters (value, commit); each rebuilds the letters.
  void SetSize(float value, bool commit);
  void SetSplitSize(float value, bool commit);
  void SetHeight(float value, bool commit);
  void SetSegments(int value, bool commit);
  void SetText(const std::string& value, bool commit);
  void SetFontName(const std::string& value, bool commit);
  void SetExtrude(bool value, bool commit);

  // The parameters' ranges: the setters and the build clamp to them, the
  // page's fields take them (KCreatorRange).
  // The fields of the text take up to 99999.
  static constexpr KCreatorRange<float> SizeRange =
      KCreatorRange<float>::Of(1.0f, 50.0f).FieldAtLeast(1.0f);
  static constexpr KCreatorRange<float> SplitSizeRange =
      KCreatorRange<float>::Of(0.1f, 20.0f).FieldAtLeast(0.1f);
  // The field takes 0.001 and up.
  static constexpr KCreatorRange<float> HeightRange =
      KCreatorRange<float>::AtLeast(0.01f).FieldAtLeast(0.001f);
  static constexpr KCreatorRange<int> SegmentsRange = KCreatorRange<int>::Of(1, 20).FieldAtLeast(1);

  static float ClampSize(float value);
  static float ClampSplitSize(float value);
  static float ClampHeight(float value);
  static int ClampSegments(int value);

 private:
  // Takes the resource under a letter id out of the scene and frees it.
  void RemoveLetter(unsigned id);
};
