#pragma once

#include "primitives/kgeometryresourceparametriccreator.h"
#include "primitives/kgeometryresourcetexturedplanecreatorparameters.h"

// The textured plane (type 12): a rectangle in the plane z = 0, centred on
// the origin, divided into a grid of cells, with texture coordinates that
// map a whole image once onto it (u from 0 at the left edge to 1 at the
// right, v from 1 at the bottom edge to 0 at the top).
class KGeometryResourceTexturedPlaneCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceTexturedPlaneCreator,
                                                KGeometryResourceTexturedPlaneCreatorParameters> {
 public:
  KGeometryResourceTexturedPlaneCreator(KHistory* history, KGeometryResource* resource,
                                        int materialId);

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  bool Create() override;
  KGeometryResourceCreatorType GetType() override { return CreatorTypeTexturedPlane; }
  bool SupportsTexture() override { return true; }
  KGeometryResourceTexturedPlaneCreator* Assign(KGeometryResourceCreator* other) override {
    return AssignBlock(other);
  }

  // The texture id kept with the parameters (undone with them).
  virtual int GetTextureId();
  virtual void SetTextureId(int value, bool commit);

  // Setters (value, commit); each rebuilds the mesh.
  void SetWidth(float value, bool commit);         // below 0.001 becomes 0.001
  void SetHeight(float value, bool commit);        // below 0.001 becomes 0.001
  void SetWidthSegments(int value, bool commit);   // into 1 .. 100
  void SetHeightSegments(int value, bool commit);  // into 1 .. 100
  void SetLinesMode(int value, bool commit);

  // The block as the setters would have stored it; Create builds from it.
  static KGeometryResourceTexturedPlaneCreatorParameters Clamped(
      const KGeometryResourceTexturedPlaneCreatorParameters& p);
};
