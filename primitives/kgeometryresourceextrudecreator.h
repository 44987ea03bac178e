#pragma once

#include <cstdint>
#include <memory>

#include "primitives/kgeometryresourceextrudecreatorparameters.h"
#include "primitives/kgeometryresourceparametriccreator.h"

class KGeometrySurface;
class KShape2;

// The radial (type 1) and linear (type 2) extrusion of a 2D profile, one
// class: the type parameter decides which mesh is built and which type id
// the creator reports, so a creator can change type after it was made.
//
// Radial: each contour of the profile turns about an axis parallel to x, at
// the height's distance below the contour's lowest point, into a surface of
// revolution. Linear: each contour is pushed along z into a prism centred on
// z = 0, capped at both ends when the profile is closed. A profile point
// (x, y) in thousandths maps to (x / 1000, -y / 1000); the faces are wound
// by the order of the profile's points.
//
// The profile belongs to the creator; its changes reach Create through
// Notify with flag 4, and the creator's own changes reach the profile (and
// its editor) the same way.
class KGeometryResourceExtrudeCreator
    : public KGeometryResourceParametricCreator<KGeometryResourceExtrudeCreator,
                                                KGeometryResourceExtrudeCreatorParameters> {
 public:
  // radial: type 1 with 10 segments and height 0.4; otherwise type 0 with 1
  // segment and height 0.8.
  KGeometryResourceExtrudeCreator(KHistory* history, KGeometryResource* resource, int materialId,
                                  bool radial);
  ~KGeometryResourceExtrudeCreator() override;

  // No update lock: flag 32 re-applies the common block, flag 4 rebuilds,
  // the rest goes to the resource and to the profile (unless either is the
  // sender).
  void Notify(KObject* sender, int flags) override;

  bool SaveData(std::ostream& out, int& size) override;
  bool LoadData(std::istream& in, int size) override;
  bool LoadParameters(std::istream& in) override;
  // Creates the profile with its first, empty layer.
  bool Init() override;
  bool Create() override;
  // 1 while the type parameter is 1, otherwise 2.
  KGeometryResourceCreatorType GetType() override;
  // The common block, the three parameters and a copy of the profile.
  KGeometryResourceExtrudeCreator* Assign(KGeometryResourceCreator* other) override;

  void SetHeight(float value, bool commit);  // not clamped; negative heights stay
  // Radial: into 3 .. 100; linear: into 1 .. 100. A committing call
  // compares the value as passed with the one the change began with.
  void SetSegments(int value, bool commit);
  // Committed at once; a radial type raises segments below 3 to 3.
  void SetType(int value);

  KShape2* GetProfile() const { return Profile.get(); }

  // The segments the setters would store for a type.
  static int ClampSegments(int type, int value);

  std::unique_ptr<KShape2> Profile;

 private:
  bool CreateRadial(int segments);
  bool CreateLinear(int segments);
  // The vertices of a build that makes `rings` copies of every contour of
  // two points or more.
  std::int64_t CountVertices(int rings) const;
  // A new surface of the resource with the common block and room for the
  // two faces of each contour edge in each segment; null (logged) on failure.
  KGeometrySurface* CreateWallSurface(std::int64_t edges, int segments);
};
