#pragma once

#include "mesh/kedgevertex.h"
#include "mesh/kfontoutlinepoint.h"
#include "primitives/kgeometryresourcebasecreator.h"
#include "primitives/kgeometryresourcefontcreatorparameters.h"

// The letter (type 201): the mesh of one character of a 3D text, built from
// its glyph outline. Flat, it is the filled outline in the plane z = 0;
// solid, a front cap at z = +height/2, a back cap at z = -height/2 and side
// walls divided into layers, the walls along curved stretches of the
// outline shaded smoothly. The counters of letters such as O or B are
// bridged into their outer contours before the caps are triangulated.
//
// Only the text creator makes letters: it sets the parameters and the common
// block and calls Create with the outline. A letter has no setters, records
// no undo, ignores every notification and is never saved.
class KGeometryResourceFontCreator : public KGeometryResourceBaseCreator {
 public:
  // Segments 1, height 0.8, extrude on.
  KGeometryResourceFontCreator(KHistory* history, KGeometryResource* resource, int materialId);
  ~KGeometryResourceFontCreator() override;

  void Notify(KObject*, int) override {}
  bool SaveData(std::ostream&, int&) override { return false; }
  bool LoadData(std::istream&, int) override { return false; }
  bool LoadParameters(std::istream&) override { return false; }
  // Builds nothing: a letter is built only from an outline.
  bool Create() override { return false; }
  KGeometryResourceCreatorType GetType() override { return CreatorTypeLetter; }
  KGeometryResourceFontCreator* Assign(KGeometryResourceCreator* other) override;

  // Clears the resource and builds the letter from the contours of a glyph
  // in outline units (scaled by 0.001). Segments outside 1 .. 20, which no
  // setter gives but a document can hold, are built as the nearest of them.
  bool Create(const KFontOutlineContours& outline);

  KGeometryResourceFontCreatorParameters LetterParameters;
  // The contours of the last build, holes bridged in.
  KContourList Contours;
};
