#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "core/kboundbox.h"
#include "core/kmatrix.h"
#include "core/kpoint.h"
#include "objects/kboundboxcache.h"
#include "objects/kgeometryinstanceparameters.h"
#include "objects/ktransformnode.h"

class KHistory;
class KHistoryAction;
class KHistoryItem;
class KInstanceResource;
class KObjectScene;
class KProjectionInfo;

// One mesh resource of the scene placed in it: the two transform layers of
// KTransformNode, membership in at most one group and the settings the
// published movie uses for mouse clicks and mouse-overs. The resource
// belongs to the scene and is found by ResourceId.
class KGeometryInstance : public KTransformNode<KGeometryInstance, KGeometryInstanceParameters> {
 public:
  // The tracks get their first keys as the options for new objects ask
  // (with a scene only, as no undo step), then are evaluated.
  KGeometryInstance(KObjectScene* scene, KHistory* history, const std::string& name, unsigned id,
                    unsigned resourceId);
  ~KGeometryInstance() override;

  KGeometryInstance(const KGeometryInstance&) = delete;
  KGeometryInstance& operator=(const KGeometryInstance&) = delete;

  bool IsEnabled(int /*frame*/) const { return true; }

  // Takes over every setting of source but the name. Flags bit 1 copies the
  // tracks; else bit 2 keys the source's pose at the scene's frame; else
  // the tracks are emptied and the pose is the identity.
  void Clone(const KGeometryInstance* source, unsigned flags);

  // The interaction setters (value, commit); they notify 2.
  void SetMouseClickEvent(int value, bool commit);
  void SetLinkTarget(int value, bool commit);
  void SetLinkURL(const std::string& value, bool commit);
  void SetMouseClickCamera(unsigned value, bool commit);
  void SetMouseClickTransition(unsigned value, bool commit);
  // Choosing another of the move, rotate and scale events resets the three
  // mouse-over points within the same change.
  void SetMouseOverEvent(int value, bool commit);
  void SetMouseOverTransition(unsigned value, bool commit);
  // Types 1 to 3 set the first parameter to 1; types 4 to 6 set 5, -1, -1.
  void SetTween(int type, bool commit);
  void SetTweenParameter(float value, bool commit);
  void SetTweenParameter1(float value, bool commit);
  void SetTweenParameter2(float value, bool commit);
  void SetColor(int rgb, bool commit);
  void SetColor2(int rgb, bool commit);
  void SetMouseOverMove(float x, float y, float z, bool commit);
  void SetMouseOverRotate(float x, float y, float z, bool commit);
  void SetMouseOverScale(float x, float y, float z, bool commit);

  // The record of a current document (161 bytes and the two texts' lengths,
  // or 113 and the lengths without the base layer): Save ("KGeometryInstance
  // Error during saving file (n)") and Load from a body of size bytes.
  // LoadParameters reads the parameter chunk of an older document, versions
  // 1 and 2. A record that fails leaves the instance as it was.
  bool Save(std::ostream& out, int& counter) const;
  bool Load(std::istream& in, std::int64_t size);
  bool LoadParameters(std::istream& in, std::int64_t size, int version);

  unsigned ResourceId;

  // Drawing and bounds (kgeometryinstancedrawing.cpp). The mesh under the
  // full matrix; nothing without the resource.
  void Draw(const KProjectionInfo& projection, int lightCount, bool wireframe) const;
  // Whether the resource draws translucent; false without it.
  bool IsResourceTransparent(const KProjectionInfo& projection) const;
  // False when the box, under the view and the parent and animated
  // matrices, lies wholly beyond one side of the view; records the depth
  // range of its corners. True without a scene (depths kept) or without
  // the resource (depths 0).
  bool IsInView(const KProjectionInfo& projection);
  // The resource's box under matrix x the base layer; the zero box without
  // the resource. Boxes are kept per geometry version and matrix, so
  // repeated calls for an unchanged mesh cost no pass over its vertices.
  KBoundBox GetBoundBox(KMatrix matrix) const;
  // The resource of ResourceId in the scene; null without either.
  KInstanceResource* GetResource() const;

  // The projected depth range of the box at the last IsInView.
  float ViewDepthMax = 0.0f;
  float ViewDepthMin = 0.0f;

 private:
  mutable KBoundBoxCache boxCache_;

  friend class KEditableParameters<KGeometryInstance, KGeometryInstanceParameters>;
  KHistory* ParametersHistory() const { return History; }
  std::unique_ptr<KHistoryItem> MakeParametersItem(KHistoryAction* action,
                                                   const KGeometryInstanceParameters& snapshot);
};
