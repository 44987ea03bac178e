#include "runtime/koraclerecordencoder.h"

#include <cmath>
#include <cstring>

#include "mesh/kgeometryresource.h"
#include "mesh/kgeometrysurface.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourceboxcreator.h"
#include "primitives/kgeometryresourcecylindercreator.h"
#include "primitives/kgeometryresourceextrudecreator.h"
#include "primitives/kgeometryresourceextrudedspherecreator.h"
#include "primitives/kgeometryresourcefontcreator.h"
#include "primitives/kgeometryresourcegearcreator.h"
#include "primitives/kgeometryresourceplanecreator.h"
#include "primitives/kgeometryresourcespherecreator.h"
#include "primitives/kgeometryresourcetexturedplanecreator.h"
#include "primitives/kgeometryresourcetoruscreator.h"
#include "primitives/kshape2.h"
#include "primitives/kshape2layer.h"
#include "publish/kscenerecordcodes.h"

namespace {

// Point tags of the contour records.
enum : std::uint8_t { TagNew = 0, TagRepeat = 1, TagSmooth = 2 };

class Writer : public KOracleByteWriter {
 public:
  explicit Writer(std::vector<std::uint8_t>& out) : KOracleByteWriter(out) {}
  // A count of a 16-bit field, saturated into the field.
  void Count(long long v) { U16(static_cast<unsigned>(v < 0 ? 0 : (v > 0xFFFF ? 0xFFFF : v))); }
  // The six tiling counts: filled, empty, offset along axis 1, then axis 2.
  void Tiles(int filled1, int empty1, int offset1, int filled2, int empty2, int offset2) {
    Axis(filled1, empty1, offset1);
    Axis(filled2, empty2, offset2);
  }

 private:
  void Axis(int filled, int empty, int offset) {
    const long long f = filled <= 0 ? 1 : filled;
    const long long e = empty < 0 ? 0 : empty;
    long long o = offset < 0 ? 0 : offset;
    if (f + e <= 0xFFFF) o %= f + e;
    Count(f);
    Count(e);
    Count(o);
  }
};

// 1 << the logical sum for "OR", "AND" and "XOR"; 0 for any other sum.
unsigned TilingOperator(int logicalSum) {
  return logicalSum >= 0 && logicalSum <= 2 ? 1u << logicalSum : 0u;
}

// The tiling operator and the six counts of a block with tiling.
template <class TBlock>
void WriteTiling(Writer& w, const TBlock& p) {
  w.U8(TilingOperator(p.LogicalSum));
  w.Tiles(p.FilledAxis1, p.EmptyAxis1, p.OffsetAxis1, p.FilledAxis2, p.EmptyAxis2, p.OffsetAxis2);
}

}  // namespace

float KOracleRecordEncoder::SmoothCosine(int degrees) {
  // The product in extended precision, the cosine in double precision.
  const long double angle = static_cast<long double>(degrees) * 3.1415L / 180;
  return static_cast<float>(std::cos(static_cast<double>(angle)));
}

bool KOracleRecordEncoder::Encode(KGeometryResource& resource, std::vector<std::uint8_t>& out) {
  error_.clear();
  letterNumbers_.clear();
  auto* creator = static_cast<KGeometryResourceBaseCreator*>(resource.Creator.get());
  if (creator == nullptr) {
    error_ = "the resource has no creator";
    return false;
  }
  Writer w(out);
  w.U16(RecordResource);
  w.U32(resource.Id);
  w.U16(RecordSmoothAngle);
  w.Float(SmoothCosine(creator->Parameters.SmoothAngle));
  if (!EncodeCreator(resource, out)) return false;
  w.U16(RecordResourceMaterial);
  w.U32(static_cast<std::uint32_t>(creator->Parameters.MaterialId));
  w.U8(creator->Parameters.DistortionType == 1 ? 1 : 0);
  w.Float(creator->Parameters.DistortionMaxRange);
  return true;
}

bool KOracleRecordEncoder::EncodeCreator(KGeometryResource& resource,
                                         std::vector<std::uint8_t>& out) {
  Writer w(out);
  auto* creator = static_cast<KGeometryResourceBaseCreator*>(resource.Creator.get());
  if (auto* torus = dynamic_cast<KGeometryResourceTorusCreator*>(creator)) {
    const auto& p = torus->CreatorParameters;
    w.U16(p.Tiling ? RecordTiledTorus : RecordTorus);
    w.Float(p.Radius1);
    w.Float(p.Radius2);
    w.Count(p.Sides2);
    w.Count(p.Sides1);
    if (!p.Tiling) {
      w.U8((p.Radius1Lines ? 1 : 0) | (p.Radius2Lines ? 2 : 0));
    } else {
      WriteTiling(w, p);
    }
    return true;
  }
  if (auto* plane = dynamic_cast<KGeometryResourceTexturedPlaneCreator*>(creator)) {
    const auto& p = plane->CreatorParameters;
    w.U16(RecordTexturedPlane);
    w.Float(p.Height);
    w.Float(p.Width);
    w.Count(p.HeightSegments);
    w.Count(p.WidthSegments);
    w.U8(p.LinesMode == 0 ? 1 : (p.LinesMode == 1 ? 2 : 0));
    return true;
  }
  if (auto* plane = dynamic_cast<KGeometryResourcePlaneCreator*>(creator)) {
    const auto& p = plane->CreatorParameters;
    w.U16(p.Tiling ? RecordTiledPlane : RecordPlane);
    w.Float(p.Size);
    w.Count(p.Sides);
    if (!p.Tiling) {
      w.U8(p.LinesMode == 0 ? 1 : (p.LinesMode == 1 ? 2 : 0));
    } else {
      WriteTiling(w, p);
    }
    return true;
  }
  if (auto* box = dynamic_cast<KGeometryResourceBoxCreator*>(creator)) {
    const auto& p = box->CreatorParameters;
    if (p.Tiling) {
      // The operator comes first here, before the size and the segments.
      w.U16(p.SkewTiling ? RecordSkewTilledBox : RecordTilledBox);
      w.U8(TilingOperator(p.LogicalSum));
      w.Float(p.Size);
      w.Count(p.Segments);
      w.Tiles(p.FilledAxis1, p.EmptyAxis1, p.OffsetAxis1, p.FilledAxis2, p.EmptyAxis2,
              p.OffsetAxis2);
    } else if (p.Segments == 1) {
      w.U16(RecordBox);
      w.Float(p.Size);
    } else {
      w.U16(RecordSegmentedBox);
      w.U8(0);
      w.Float(p.Size);
      w.Count(p.Segments);
      w.U8(p.LinesMode >= 0 && p.LinesMode <= 2 ? p.LinesMode + 1 : 1);
    }
    return true;
  }
  if (auto* sphere = dynamic_cast<KGeometryResourceSphereCreator*>(creator)) {
    const auto& p = sphere->CreatorParameters;
    w.U16(p.Tiling ? RecordTiledSphere : RecordSphere);
    w.Float(p.Radius);
    w.Count(p.Sides);
    if (!p.Tiling) {
      w.U8(0);
      w.U8(static_cast<unsigned>(sphere->GetLinesStyle()));
    } else {
      WriteTiling(w, p);
    }
    return true;
  }
  if (auto* studded = dynamic_cast<KGeometryResourceExtrudedSphereCreator*>(creator)) {
    const auto& p = studded->CreatorParameters;
    w.U16(RecordExtrudedSphere);
    w.Float(p.Radius);
    w.Count(p.Sides);
    // All lines is bit 2 and bottom and top bit 3, the reverse of the block's order.
    w.U8((p.InsideSphere ? 1 : 0) | (p.BaseFaces ? 2 : 0) | (p.AllLines ? 4 : 0) |
         (p.BottomAndTop ? 8 : 0));
    w.Float(p.BaseSize);
    w.Float(p.TopSize);
    w.Float(p.NearDistance);
    w.Float(p.FarDistance);
    return true;
  }
  if (auto* cylinder = dynamic_cast<KGeometryResourceCylinderCreator*>(creator)) {
    const auto& p = cylinder->CreatorParameters;
    w.U16(p.Slicing ? RecordSlicedCylinder : RecordFullCylinder);
    w.Float(p.Radius);
    w.Float(p.Height);
    w.Count(p.Sides);
    if (p.Slicing) w.Float(p.Angle);
    w.U8(p.VerticalLines ? 1 : 0);
    return true;
  }
  if (auto* arrow = dynamic_cast<KGeometryResourceArrowCreator*>(creator)) {
    const auto& p = arrow->CreatorParameters;
    w.U16(RecordArrow);
    w.U8(0);
    w.Float(static_cast<float>(p.Alfa));
    w.Float(p.Alfa == 0 ? p.Length : arrow->GetBendRadius());
    w.Count(p.Segments);
    w.Float(p.Width);
    w.Float(p.Height);
    w.Float(p.HeadWidth);
    w.Float(p.HeadLength);
    return true;
  }
  if (auto* extrude = dynamic_cast<KGeometryResourceExtrudeCreator*>(creator)) {
    const auto& p = extrude->CreatorParameters;
    const KShape2* profile = extrude->GetProfile();
    if (profile == nullptr) {
      error_ = "the extrude creator has no profile";
      return false;
    }
    // Whether the build cut a cap: a surface with more faces than its walls.
    bool capped = false;
    const bool closed = profile->Flags.Closed;
    const int segments = KGeometryResourceExtrudeCreator::ClampSegments(p.Type, p.Segments);
    for (std::size_t i = 0; i < resource.Surfaces.size() && i < profile->Layers.size(); ++i) {
      const long long n = static_cast<long long>(profile->Layers[i]->Points.size());
      const long long walls = n < 2 ? 0 : 2LL * (closed ? n : n - 1) * segments;
      if (resource.Surfaces[i]->GetFaceCount() > walls) capped = true;
    }
    if (profile->Layers.size() > 0xFFFF) {
      error_ = "more contours than a record holds";
      return false;
    }
    w.U16(p.Type == 1 ? RecordRadialExtrude : RecordLinearExtrude);
    w.U16(static_cast<unsigned>(profile->Layers.size()));
    for (const auto& layer : profile->Layers) {
      if (layer->Points.size() > 0xFFFF) {
        error_ = "more points than a record holds";
        return false;
      }
      w.U16(static_cast<unsigned>(layer->Points.size()));
      for (const KShape2Point& point : layer->Points) {
        w.U8(TagSmooth);
        w.Float(static_cast<float>(point.Position.x * 0.001));
        w.Float(static_cast<float>(-static_cast<double>(point.Position.y) * 0.001));
      }
    }
    w.Float(p.Height);
    w.Count(p.Segments);
    w.U8(0x0C | (closed ? 1 : 0) | (capped ? 2 : 0));
    return true;
  }
  if (auto* gear = dynamic_cast<KGeometryResourceGearCreator*>(creator)) {
    const auto& p = gear->CreatorParameters;
    w.U16(RecordGear);
    w.U8(0);
    w.Count(p.Teeth);
    w.Float(p.TeethHeight);
    w.Float(p.InternalRadius);
    w.Float(p.ExternalRadius);
    w.Float(p.Height);
    w.Float(p.Base);
    w.Count(p.Segments);
    w.Count(p.Twist);
    w.Float(p.Taper);
    return true;
  }
  if (auto* letter = dynamic_cast<KGeometryResourceFontCreator*>(creator)) {
    // The new points are numbered in writing order; a repeat names the
    // number of the last new point of its vertex index.
    int number = 0;
    for (const KContour& contour : letter->Contours)
      for (const KEdgeVertex& record : contour)
        if (record.edgeFlag != 0) letterNumbers_[record.index] = number++;
    if (letter->Contours.size() > 0xFFFF || number > 0xFFFF) {
      error_ = "more contours or points than a record holds";
      return false;
    }
    w.U16(RecordLinearExtrude);
    w.U16(static_cast<unsigned>(letter->Contours.size()));
    for (const KContour& contour : letter->Contours) {
      if (contour.size() > 0xFFFF) {
        error_ = "more points than a record holds";
        return false;
      }
      w.U16(static_cast<unsigned>(contour.size()));
      for (const KEdgeVertex& record : contour) {
        const unsigned smooth = record.userFlag != 0 ? TagSmooth : 0;
        if (record.edgeFlag != 0) {
          const KPoint& position =
              resource.Vertices[static_cast<std::size_t>(record.index)].Position;
          w.U8(TagNew | smooth);
          w.Float(position.x);
          w.Float(position.y);
        } else {
          const auto it = letterNumbers_.find(record.index);
          w.U8(TagRepeat | smooth);
          w.U16(it == letterNumbers_.end() ? 0 : static_cast<unsigned>(it->second));
        }
      }
    }
    w.Float(letter->LetterParameters.Height);
    w.Count(letter->LetterParameters.Segments);
    w.U8(0x03 | (letter->LetterParameters.Extrude ? 4 : 0));
    return true;
  }
  error_ = "the creator writes no creator record";
  return false;
}
