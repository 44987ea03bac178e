/*
 * Serializes a scene into one binary stream: a fixed header, then records that each open with a
 * 16-bit code, up to an end code. Write runs the sections in order and stops at the first one that
 * refuses. For a parametric resource, WriteCreator finds a free function by creator type in a
 * table and hands it callbacks that lead back to the writer for the record code and for refusals.
 * Records that add to an object, such as a pivot or line settings, do not name it, so they must
 * directly follow the object's own record. The sections share the stream, the first error, the
 * texture alpha cache and the publish selection.
 */
#include "publish/kscenerecordwriter.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "core/kprogress.h"
#include "core/kprojectioninfo.h"
#include "core/ktextencoding.h"
#include "mesh/kgeometryresourcearray.h"
#include "mesh/kgeometrysurface.h"
#include "objects/kcamera.h"
#include "objects/kgeometrygroup.h"
#include "objects/kgeometryinstance.h"
#include "objects/kimage.h"
#include "objects/klight.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"
#include "objects/ktextureimage.h"
#include "primitives/kgeometryresourcearrowcreator.h"
#include "primitives/kgeometryresourcebasecreator.h"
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
#include "publish/kpublishselection.h"
#include "publish/kscenerecordcodes.h"
#include "publish/kscenestreamwriter.h"
#include "scene/kscene.h"

namespace {

// Bit 0 tells a repeated point from a new one and bit 1 marks it smooth, so the tags combine with
// OR: a smooth repeat is 3, a smooth new point is 2.
enum : unsigned { TagNew = 0, TagRepeat = 1, TagSmooth = 2 };

// Largest count a U16 field can hold. The writers compare sizes with it before they write a
// record's code, so a refusal leaves no half-written record behind.
constexpr std::size_t MaxU16 = 0xFFFF;

void WritePoint(KSceneStreamWriter& s, const KPoint& p) {
  s.WriteFloat(p.x);
  s.WriteFloat(p.y);
  s.WriteFloat(p.z);
}

// 1 << the logical sum for "OR", "AND" and "XOR"; 0 for any other sum.
unsigned TilingOperator(int logicalSum) {
  return logicalSum >= 0 && logicalSum <= 2 ? 1u << logicalSum : 0u;
}

// Works for any parameter block with these six fields. It is separate from WriteTiling because the
// tiled box puts its size and segments between the operator and the counts.
template <class TBlock>
void WriteTileCounts(KSceneStreamWriter& s, const TBlock& p) {
  s.WriteU16(static_cast<unsigned>(p.FilledAxis1));
  s.WriteU16(static_cast<unsigned>(p.EmptyAxis1));
  s.WriteU16(static_cast<unsigned>(p.OffsetAxis1));
  s.WriteU16(static_cast<unsigned>(p.FilledAxis2));
  s.WriteU16(static_cast<unsigned>(p.EmptyAxis2));
  s.WriteU16(static_cast<unsigned>(p.OffsetAxis2));
}

// The operator byte directly followed by the six counts, as the tiled torus, plane and sphere have
// it.
template <class TBlock>
void WriteTiling(KSceneStreamWriter& s, const TBlock& p) {
  s.WriteU8(TilingOperator(p.LogicalSum));
  WriteTileCounts(s, p);
}

// Bit 0 for "Outline lines", bit 1 for "Grid lines".
unsigned PlaneLines(int linesMode) { return linesMode == 0 ? 1u : (linesMode == 1 ? 2u : 0u); }

// Whether the last build cut the closed profile's cap: some surface holds
// more faces than the walls of its contour.
bool ExtrudeCapped(const KGeometryResource& resource,
                   const KGeometryResourceExtrudeCreator& creator, const KShape2& profile) {
  const auto& p = creator.CreatorParameters;
  const bool closed = profile.Flags.Closed;
  // The wall count goes by the clamped segments, while WriteExtrude writes the block's own value
  // into the record.
  const long long segments = KGeometryResourceExtrudeCreator::ClampSegments(p.Type, p.Segments);
  // Surface i is compared with layer i, so the loop ends at the shorter of the two lists.
  for (std::size_t i = 0; i < resource.Surfaces.size() && i < profile.Layers.size(); ++i) {
    const auto n = static_cast<long long>(profile.Layers[i]->Points.size());
    // Two triangles for each contour edge and segment; a closed contour has one edge more than an
    // open one. Four points and 2 segments give 2 * 4 * 2 = 16 walls when closed and 2 * 3 * 2 =
    // 12 when open, so a closed layer whose surface holds 18 faces counts as capped. A layer with
    // fewer than two points has no walls, and a single face is then enough.
    const long long walls = n < 2 ? 0 : 2LL * (closed ? n : n - 1) * segments;
    if (static_cast<long long>(resource.Surfaces[i]->Faces.size()) > walls) return true;
  }
  return false;
}

constexpr std::array<unsigned char, 3> JpegSignature = {0xFF, 0xD8, 0xFF};
constexpr std::array<unsigned char, 8> PngSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The null and size tests come before memcmp, so a buffer shorter than the prefix is no match
// instead of a read past its end.
template <std::size_t N>
bool StartsWith(const unsigned char* data, std::size_t size,
                const std::array<unsigned char, N>& prefix) {
  return data != nullptr && size >= N && std::memcmp(data, prefix.data(), N) == 0;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// A link address as the runtime takes it, one character a byte: the
// characters up to U+00FF as their byte, every other one as the %XX escapes
// of its UTF-8 bytes, which is what a browser makes of such a character in
// an address.
std::string MovieAddress(const std::string& url) {
  static const char* const Hex = "0123456789ABCDEF";
  std::string bytes;
  bytes.reserve(url.size());
  // The loop has no step of its own: Next moves the position past the character it returns.
  for (std::size_t at = 0; at < url.size();) {
    const char32_t c = KTextEncoding::Next(url, at);
    // U+00E9 becomes the single byte E9, while U+20AC becomes the nine characters %E2%82%AC. A
    // percent sign already in the address passes through here unchanged, so existing escapes are
    // not escaped again.
    if (c <= 0xFF) {
      bytes += static_cast<char>(c);
      continue;
    }
    std::string utf8;
    KTextEncoding::Append(utf8, c);
    for (const char byte : utf8) {
      // Plain char may be signed; without the cast a UTF-8 byte such as 0xE2 could be negative and
      // b >> 4 would index in front of Hex.
      const auto b = static_cast<unsigned char>(byte);
      bytes += '%';
      bytes += Hex[b >> 4];
      bytes += Hex[b & 0xF];
    }
  }
  return bytes;
}

// What a creator's record is written with: the stream, the record's code
// (counted in the selection's slot of its method) and the refusal of a
// count that does not fit.
struct CreatorRecord {
  KSceneStreamWriter& s;
  // Must be called once, after the checks and before the first field, since it writes the code to
  // the same stream as the fields.
  std::function<void(unsigned)> code;
  // Returns false, so that a writer can end with it as its own result.
  std::function<bool(const std::string&)> refuse;
};

// Writes one of two layouts that share their first four fields; the code chosen here is what tells
// a reader which tail follows.
bool WriteTorus(CreatorRecord& r, const KGeometryResource&,
                const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& torus = static_cast<const KGeometryResourceTorusCreator&>(creator);
  const auto& p = torus.CreatorParameters;
  r.code(p.Tiling ? RecordTiledTorus : RecordTorus);
  s.WriteFloat(p.Radius1);
  s.WriteFloat(p.Radius2);
  // The side counts go in the reverse order of the radii: Sides2 first, then Sides1.
  s.WriteU16(static_cast<unsigned>(p.Sides2));
  s.WriteU16(static_cast<unsigned>(p.Sides1));
  if (p.Tiling)
    WriteTiling(s, p);
  else
    s.WriteU8((p.Radius1Lines ? 1u : 0u) | (p.Radius2Lines ? 2u : 0u));
  return true;
}

bool WriteTexturedPlane(CreatorRecord& r, const KGeometryResource&,
                        const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& textured = static_cast<const KGeometryResourceTexturedPlaneCreator&>(creator);
  const auto& p = textured.CreatorParameters;
  r.code(RecordTexturedPlane);
  // Height comes before width here, and the segment counts keep the same order.
  s.WriteFloat(p.Height);
  s.WriteFloat(p.Width);
  s.WriteU16(static_cast<unsigned>(p.HeightSegments));
  s.WriteU16(static_cast<unsigned>(p.WidthSegments));
  s.WriteU8(PlaneLines(p.LinesMode));
  return true;
}

bool WritePlane(CreatorRecord& r, const KGeometryResource&,
                const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& plane = static_cast<const KGeometryResourcePlaneCreator&>(creator);
  const auto& p = plane.CreatorParameters;
  r.code(p.Tiling ? RecordTiledPlane : RecordPlane);
  s.WriteFloat(p.Size);
  s.WriteU16(static_cast<unsigned>(p.Sides));
  if (p.Tiling)
    WriteTiling(s, p);
  else
    s.WriteU8(PlaneLines(p.LinesMode));
  return true;
}

// Picks one of four codes. Tiling is tested first, so a tiled box with a single segment still gets
// a tiled record and not the short one.
bool WriteBox(CreatorRecord& r, const KGeometryResource&,
              const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& box = static_cast<const KGeometryResourceBoxCreator&>(creator);
  const auto& p = box.CreatorParameters;
  if (p.Tiling) {
    r.code(p.SkewTiling ? RecordSkewTilledBox : RecordTilledBox);
    // The operator comes before the size here, which is why WriteTiling cannot be used.
    s.WriteU8(TilingOperator(p.LogicalSum));
    s.WriteFloat(p.Size);
    s.WriteU16(static_cast<unsigned>(p.Segments));
    WriteTileCounts(s, p);
  } else if (p.Segments == 1) {
    // An unsegmented box has the shortest record: its size alone, without a lines mode.
    r.code(RecordBox);
    s.WriteFloat(p.Size);
  } else {
    r.code(RecordSegmentedBox);
    s.WriteU8(0);
    s.WriteFloat(p.Size);
    s.WriteU16(static_cast<unsigned>(p.Segments));
    // Modes 0 to 2 are stored as 1 to 3 and any other value as 1, so mode 2 gives 3 and mode 7
    // gives 1.
    s.WriteU8(p.LinesMode >= 0 && p.LinesMode <= 2 ? static_cast<unsigned>(p.LinesMode) + 1 : 1u);
  }
  return true;
}

bool WriteSphere(CreatorRecord& r, const KGeometryResource&,
                 const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& sphere = static_cast<const KGeometryResourceSphereCreator&>(creator);
  const auto& p = sphere.CreatorParameters;
  r.code(p.Tiling ? RecordTiledSphere : RecordSphere);
  s.WriteFloat(p.Radius);
  s.WriteU16(static_cast<unsigned>(p.Sides));
  if (p.Tiling) {
    WriteTiling(s, p);
  } else {
    s.WriteU8(0);
    // The lines value is asked from the creator, not read from its parameter block as for the
    // plane and the torus.
    s.WriteU8(static_cast<unsigned>(sphere.GetLinesStyle()));
  }
  return true;
}

bool WriteExtrudedSphere(CreatorRecord& r, const KGeometryResource&,
                         const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& studded = static_cast<const KGeometryResourceExtrudedSphereCreator&>(creator);
  const auto& p = studded.CreatorParameters;
  r.code(RecordExtrudedSphere);
  s.WriteFloat(p.Radius);
  s.WriteU16(static_cast<unsigned>(p.Sides));
  // All lines is bit 2 and bottom and top bit 3, the reverse of the block's order.
  s.WriteU8((p.InsideSphere ? 1u : 0u) | (p.BaseFaces ? 2u : 0u) | (p.AllLines ? 4u : 0u) |
            (p.BottomAndTop ? 8u : 0u));
  s.WriteFloat(p.BaseSize);
  s.WriteFloat(p.TopSize);
  s.WriteFloat(p.NearDistance);
  s.WriteFloat(p.FarDistance);
  return true;
}

bool WriteCylinder(CreatorRecord& r, const KGeometryResource&,
                   const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& cylinder = static_cast<const KGeometryResourceCylinderCreator&>(creator);
  const auto& p = cylinder.CreatorParameters;
  r.code(p.Slicing ? RecordSlicedCylinder : RecordFullCylinder);
  s.WriteFloat(p.Radius);
  s.WriteFloat(p.Height);
  s.WriteU16(static_cast<unsigned>(p.Sides));
  // The angle exists in the sliced record only; the full cylinder goes straight from its sides to
  // the lines byte, so this test must agree with the code chosen above.
  if (p.Slicing) s.WriteFloat(p.Angle);
  s.WriteU8(p.VerticalLines ? 1 : 0);
  return true;
}

bool WriteArrow(CreatorRecord& r, const KGeometryResource&,
                const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& arrow = static_cast<const KGeometryResourceArrowCreator&>(creator);
  const auto& p = arrow.CreatorParameters;
  r.code(RecordArrow);
  s.WriteU8(0);
  s.WriteFloat(static_cast<float>(p.Alfa));
  // One slot with two meanings: a straight arrow, with an angle of 0, stores its length, and a
  // bent one stores its bend radius. The angle written just before tells them apart.
  s.WriteFloat(p.Alfa == 0 ? p.Length : static_cast<float>(arrow.GetBendRadius()));
  s.WriteU16(static_cast<unsigned>(p.Segments));
  s.WriteFloat(p.Width);
  s.WriteFloat(p.Height);
  s.WriteFloat(p.HeadWidth);
  s.WriteFloat(p.HeadLength);
  return true;
}

// Serves both the radial and the linear creator type. A creator without a profile still gets a
// complete record, with zero layers and the closed and capped bits clear.
bool WriteExtrude(CreatorRecord& r, const KGeometryResource& resource,
                  const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& extrude = static_cast<const KGeometryResourceExtrudeCreator&>(creator);
  const auto& p = extrude.CreatorParameters;
  const KShape2* profile = extrude.GetProfile();
  const std::size_t layers = profile != nullptr ? profile->Layers.size() : 0;
  // Both size checks stand before the code is written, as WriteCreatorCode also counts the creator
  // in the selection.
  if (layers > MaxU16)
    return r.refuse("The profile of " + Quoted(resource.Name) + " has more than 65535 layers");
  for (std::size_t i = 0; i < layers; ++i)
    if (profile->Layers[i]->Points.size() > MaxU16)
      return r.refuse("A layer of the profile of " + Quoted(resource.Name) +
                      " has more than 65535 points");
  // The code follows the block's Type, not the table entry that led here.
  r.code(p.Type == 1 ? RecordRadialExtrude : RecordLinearExtrude);
  s.WriteU16(static_cast<unsigned>(layers));
  for (std::size_t i = 0; i < layers; ++i) {
    const auto& points = profile->Layers[i]->Points;
    s.WriteU16(static_cast<unsigned>(points.size()));
    for (const KShape2Point& point : points) {
      // Profile points are written as new and smooth, since TagNew is 0; no repeats are used here,
      // unlike in WriteLetter.
      s.WriteU8(TagSmooth);
      // Scales by a thousandth and turns the y axis over, in double precision with one rounding to
      // float at the end: a point at (1500, 250) is written as (1.5, -0.25).
      s.WriteFloat(static_cast<float>(static_cast<double>(point.Position.x) * 0.001));
      s.WriteFloat(static_cast<float>(-static_cast<double>(point.Position.y) * 0.001));
    }
  }
  s.WriteFloat(p.Height);
  s.WriteU16(static_cast<unsigned>(p.Segments));
  const bool closed = profile != nullptr && profile->Flags.Closed;
  // The parameters do not tell whether a cap was cut, so it is worked out from the faces of the
  // built resource.
  const bool capped = profile != nullptr && ExtrudeCapped(resource, extrude, *profile);
  // Bits 2 and 3 are set for each profile extrude, bit 0 means closed and bit 1 capped: 0x0F when
  // both hold, 0x0C when neither does.
  s.WriteU8(0x0Cu | (closed ? 1u : 0u) | (capped ? 2u : 0u));
  return true;
}

// The gear has a single layout: none of its parameters changes which fields are written.
bool WriteGear(CreatorRecord& r, const KGeometryResource&,
               const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& gear = static_cast<const KGeometryResourceGearCreator&>(creator);
  const auto& p = gear.CreatorParameters;
  r.code(RecordGear);
  s.WriteU8(0);
  s.WriteU16(static_cast<unsigned>(p.Teeth));
  s.WriteFloat(p.TeethHeight);
  s.WriteFloat(p.InternalRadius);
  s.WriteFloat(p.ExternalRadius);
  s.WriteFloat(p.Height);
  s.WriteFloat(p.Base);
  s.WriteU16(static_cast<unsigned>(p.Segments));
  s.WriteU16(static_cast<unsigned>(p.Twist));
  s.WriteFloat(p.Taper);
  return true;
}

// Writes a letter's contours as a linear extrude record. All checks run in passes over the
// contours first; the record starts only once nothing can be refused any more.
bool WriteLetter(CreatorRecord& r, const KGeometryResource& resource,
                 const KGeometryResourceBaseCreator& creator) {
  KSceneStreamWriter& s = r.s;
  const auto& letter = static_cast<const KGeometryResourceFontCreator&>(creator);
  // The new points are numbered in writing order; a repeat names the
  // number of the last new point of its vertex index.
  std::map<int, std::size_t> numbers;
  std::size_t count = 0;
  // Numbering runs on across all contours, and a later new point with the same index overwrites
  // the earlier number. New points with indexes 7, 9 and 7 get the numbers 0, 1 and 2, and a
  // repeat of index 7 is then written as 2.
  for (const KContour& contour : letter.Contours)
    for (const KEdgeVertex& vertex : contour)
      if (vertex.edgeFlag != 0) numbers[vertex.index] = count++;
  if (letter.Contours.size() > MaxU16)
    return r.refuse("The letter " + Quoted(resource.Name) + " has more than 65535 contours");
  for (const KContour& contour : letter.Contours)
    if (contour.size() > MaxU16)
      return r.refuse("A contour of the letter " + Quoted(resource.Name) +
                      " has more than 65535 points");
  // A repeat can only name one of the first 65536 new points.
  for (const KContour& contour : letter.Contours)
    for (const KEdgeVertex& vertex : contour) {
      // New points are written by their coordinates and carry no number, so the limit does not
      // concern them.
      if (vertex.edgeFlag != 0) continue;
      const auto it = numbers.find(vertex.index);
      // The number 65535 still fits the field; 65536 is the first one refused.
      if (it != numbers.end() && it->second > MaxU16)
        return r.refuse("The letter " + Quoted(resource.Name) +
                        " repeats a point beyond the 65535th");
    }
  // The writing loop below indexes the resource's vertices without a test, so it relies on this
  // pass. The sign is tested before the cast, which would turn a negative index into a huge one.
  for (const KContour& contour : letter.Contours)
    for (const KEdgeVertex& vertex : contour)
      if (vertex.edgeFlag != 0 &&
          (vertex.index < 0 || static_cast<std::size_t>(vertex.index) >= resource.Vertices.size()))
        return r.refuse("The letter " + Quoted(resource.Name) + " names a point it does not have");
  r.code(RecordLinearExtrude);
  s.WriteU16(static_cast<unsigned>(letter.Contours.size()));
  for (const KContour& contour : letter.Contours) {
    s.WriteU16(static_cast<unsigned>(contour.size()));
    for (const KEdgeVertex& vertex : contour) {
      const unsigned smooth = vertex.userFlag != 0 ? TagSmooth : 0u;
      // A new point is its tag and two coordinates, without z; a repeat is its tag and a 16-bit
      // number. The tag's bit 0 tells a reader which of the two follows.
      if (vertex.edgeFlag != 0) {
        const KPoint& position = resource.Vertices[static_cast<std::size_t>(vertex.index)].Position;
        s.WriteU8(TagNew | smooth);
        s.WriteFloat(position.x);
        s.WriteFloat(position.y);
      } else {
        const auto it = numbers.find(vertex.index);
        s.WriteU8(TagRepeat | smooth);
        s.WriteU16(it == numbers.end() ? 0u : static_cast<unsigned>(it->second));
      }
    }
  }
  s.WriteFloat(letter.LetterParameters.Height);
  s.WriteU16(static_cast<unsigned>(letter.LetterParameters.Segments));
  // The closed and capped bits, placed as in WriteExtrude, are set for each letter, and bit 2
  // follows the letter's Extrude setting: 0x07 when extruded, 0x03 when flat.
  s.WriteU8(0x03u | (letter.LetterParameters.Extrude ? 4u : 0u));
  return true;
}

// The record writer of each creator type that has one.
struct CreatorWriter {
  KGeometryResourceCreatorType type;
  // Returns false only after calling the record's refuse, so the error is already set when
  // WriteCreator passes the false on.
  bool (*write)(CreatorRecord& r, const KGeometryResource& resource,
                const KGeometryResourceBaseCreator& creator);
};
// Each writer casts the creator to its own class without a check, so the pairs here are what makes
// those casts valid. A new entry must name the writer that casts to the class of that type.
constexpr CreatorWriter CreatorWriters[] = {
    {CreatorTypeRadialExtrude, &WriteExtrude},
    {CreatorTypeLinearExtrude, &WriteExtrude},
    {CreatorTypeTorus, &WriteTorus},
    {CreatorTypeCylinder, &WriteCylinder},
    {CreatorTypeBox, &WriteBox},
    {CreatorTypeSphere, &WriteSphere},
    {CreatorTypePlane, &WritePlane},
    {CreatorTypeGear, &WriteGear},
    {CreatorTypeArrow, &WriteArrow},
    {CreatorTypeExtrudedSphere, &WriteExtrudedSphere},
    {CreatorTypeTexturedPlane, &WriteTexturedPlane},
    {CreatorTypeLetter, &WriteLetter},
};

// Null means that the type has no record of its own, which WriteCreator treats as success.
const CreatorWriter* WriterOf(KGeometryResourceCreatorType type) {
  for (const CreatorWriter& writer : CreatorWriters) {
    if (writer.type == type) return &writer;
  }
  return nullptr;
}
}  // namespace

// Pi is taken as 3.1415, so the results are slightly off the exact cosine: 90 degrees gives about
// 0.0000463, not 0. Another constant would change the floats in the stream.
float KSceneRecordWriter::SmoothCosine(int degrees) {
  // The product in extended precision, the cosine in double precision.
  const long double angle = static_cast<long double>(degrees) * 3.1415L / 180;
  return static_cast<float>(std::cos(static_cast<double>(angle)));
}

// Looks at the leading bytes only and decodes nothing, so a damaged image with a good signature
// passes. Null or empty data does not.
bool KSceneRecordWriter::IsPublishableImage(const unsigned char* data, std::size_t size) {
  return StartsWith(data, size, JpegSignature) || StartsWith(data, size, PngSignature);
}

bool KSceneRecordWriter::ImageHasAlpha(const unsigned char* data, std::size_t size) {
  // A JPEG decodes to RGB only: no need to decode it to know.
  if (data == nullptr || size == 0 || StartsWith(data, size, JpegSignature)) return false;
  KImage image;
  // Data that cannot be decoded counts as having no alpha. Four channels are enough for true, even
  // if every pixel is opaque.
  return KTextureImage::DecodeStored(data, size, image) && image.Channels() == 4;
}

// Keeps the first message and drops later ones. The constant false lets callers refuse and return
// in one statement.
bool KSceneRecordWriter::Refuse(const std::string& message) {
  if (error_.empty()) error_ = message;
  return false;
}

// Decoding an image is costly and the same texture may be asked for by several materials and again
// by WriteTextures, so each answer is cached for the run. An unknown texture or one without data
// is cached as false.
bool KSceneRecordWriter::TextureHasAlpha(std::uint32_t textureId) {
  const auto found = alpha_.find(textureId);
  if (found != alpha_.end()) return found->second;
  bool alpha = false;
  if (const KTexture* texture = scene_.GetTexture(textureId)) {
    const KTextureParameters& p = texture->Parameters;
    if (p.ImageSize > 0)
      alpha = ImageHasAlpha(p.ImageData.get(), static_cast<std::size_t>(p.ImageSize));
  }
  alpha_.emplace(textureId, alpha);
  return alpha;
}

bool KSceneRecordWriter::Write(std::string& error) {
  // The results of an earlier run are cleared first; the alpha cache too, since the images may
  // have changed in between.
  error_.clear();
  outOfMemory_ = false;
  alpha_.clear();
  stream_.Reset();
  WriteHeader();
  WriteMaterials();
  // A section that returns false has set the error, and the rest is skipped. The end code is
  // written only when each section went through.
  if (WriteResources()) {
    WriteGroups();
    if (WriteInstances()) {
      WriteCameras();
      WriteStartView();
      WriteLights();
      if (WriteTextures()) stream_.WriteU16(RecordEnd);
    }
  }
  // A refusal takes precedence over a failed stream. When only the stream failed, Write returns
  // false with an empty error, and outOfMemory_ is what tells the reason.
  outOfMemory_ = error_.empty() && stream_.Failed();
  error = error_;
  return error_.empty() && !outOfMemory_;
}

// The fields up to the background have no record code in front of them, so their order and widths
// are the format itself. The ambient color is the first record with a code.
void KSceneRecordWriter::WriteHeader() {
  KSceneStreamWriter& s = stream_;
  const KSceneHeaderValues& h = header_;
  s.WriteU16(static_cast<unsigned>(h.width));
  s.WriteU16(static_cast<unsigned>(h.height));
  s.WriteU16(static_cast<unsigned>(h.offsetX));
  s.WriteU16(static_cast<unsigned>(h.offsetY));
  s.WriteU16(static_cast<unsigned>(h.framesPerSecond));
  s.WriteU32(static_cast<std::uint32_t>(h.totalFrames));
  s.WriteFloat(h.nearZ);
  s.WriteFloat(h.farZ);
  s.WriteU8(static_cast<unsigned>(h.antialiasing));
  // Bit 0x100 is set in each stream and the options are added to it: playing after load and
  // looping give 0x118.
  std::uint32_t flags = 0x100;
  if (h.playAfterLoad) flags |= 0x8;
  if (h.loopPlay) flags |= 0x10;
  if (h.playOnMouseOver) flags |= 0x20;
  if (h.enableResizing) flags |= 0x40;
  if (h.enableMouseEventsInAPI) flags |= 0x80;
  s.WriteU32(flags);
  s.WriteColorWord(h.background);
  s.WriteU16(RecordAmbient);
  s.WriteColorWord(h.ambient);
}

// Writes all the scene's materials, used or not; only the texture link depends on the selection.
void KSceneRecordWriter::WriteMaterials() {
  KSceneStreamWriter& s = stream_;
  for (const auto& [id, material] : scene_.Objects().Materials()) {
    const KMaterialParameters& p = material->Parameters;
    s.WriteU16(RecordMaterial);
    s.WriteU32(material->Id);
    s.WriteRGB(p.FillColor);
    // From percent to a fraction, so 25 becomes 0.25. The product is formed in extended precision
    // and rounded to float once.
    s.WriteFloat(static_cast<float>(static_cast<long double>(p.Transparency) * 0.01L));
    s.WriteRGB(p.SpecularColor);
    s.WriteU8((p.DoubleSided ? 0x2u : 0u) | (p.SurfaceLines ? 0x4u : 0u) |
              (p.ShakingLines ? 0x8u : 0u));
    s.WriteU8(static_cast<unsigned>(p.Blending));
    s.WriteU8(static_cast<unsigned>(p.FillShader));
    s.WriteU8(static_cast<unsigned>(p.Shading));
    s.WriteFloat(p.SelfIllumination);
    s.WriteFloat(p.Shininess);

    s.WriteU16(RecordMaterialLines);
    s.WriteRGB(p.LinesColor);
    s.WriteFloat(p.LinesThickness);
    s.WriteFloat(p.LinesMaxRange);

    // The optional records below carry no material id and belong to the material written last, so
    // nothing may come between them and it.
    if (p.FillShader == 2) {
      s.WriteU16(RecordCartoonShader);
      s.WriteU8(static_cast<unsigned>(p.CartoonShaderLevels));
      s.WriteRGB(p.CartoonShaderLineColor);
      s.WriteFloat(p.CartoonShaderLineThickness);
    }
    if (p.SurfacePoints) {
      s.WriteU16(RecordSurfacePoints);
      s.WriteU8(1);
      s.WriteRGB(p.PointsColor);
      s.WriteFloat(p.PointsSize);
    }
    const auto textureId = static_cast<std::uint32_t>(p.TextureId);
    // The link needs shader 3 and a texture in usedTextures, the set WriteTextures also goes by,
    // so that a material does not point to a texture left out by the selection.
    if (p.FillShader == 3 && textureId != 0 && selection_.usedTextures.count(textureId) != 0) {
      s.WriteU16(RecordMaterialTexture);
      s.WriteU32(textureId);
      s.WriteU8(TextureHasAlpha(textureId) ? 1 : 0);
    }
  }
}

bool KSceneRecordWriter::WriteResources() {
  KSceneStreamWriter& s = stream_;
  // The meshes are most of a large scene's stream: the progress goes by
  // the faces and vertices written, a large mesh telling its own as it
  // goes.
  const auto weightOf = [this](const KGeometryResource& resource) {
    if (selection_.usedResources.count(resource.Id) == 0) return 0.0;
    // Each published resource weighs at least 16, so a weight of 0 can only mean an unpublished
    // one and the loop below can skip by it. A stored mesh with 100 vertices and 200 faces weighs
    // 16 + 100 + 400 = 516.
    double items = 16;
    KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(&resource);
    if (creator != nullptr && creator->StoresGeometry()) {
      items += static_cast<double>(resource.Vertices.size());
      for (const auto& surface : resource.Surfaces)
        items += 2.0 * static_cast<double>(surface->Faces.size());
    }
    return items;
  };
  double total = 0;
  for (const auto& [id, resource] : scene_.Objects().Resources()) total += weightOf(*resource);
  double done = 0;
  for (const auto& [id, resource] : scene_.Objects().Resources()) {
    const double weight = weightOf(*resource);
    // Also keeps the divisions below from a zero total: past this test the total is at least 16.
    if (weight == 0) continue;
    // Gives this resource its share of the progress until the end of the iteration: with weights
    // 16 and 48 the first runs from 0 to 0.25 and the second from 0.25 to 1.
    KProgress::Part part(done / total, (done + weight) / total);
    done += weight;
    // Cancelling goes through Refuse like any other stop, so Write ends with a message. It is
    // checked before this resource writes anything.
    if (!KProgress::Step(0.0)) return Refuse("The publishing was cancelled");
    // An array only lists its elements by resource id and offset. It then goes on to the shared
    // records below like any other resource.
    if (const auto* array = dynamic_cast<const KGeometryResourceArray*>(resource.get())) {
      if (array->Elements.size() > MaxU16)
        return Refuse("The 3D text " + Quoted(resource->Name) + " has more than 65535 letters");
      s.WriteU16(RecordResourceArray);
      s.WriteU32(resource->Id);
      s.WriteU16(static_cast<unsigned>(array->Elements.size()));
      for (const KGeometryResourceArrayElement& element : array->Elements) {
        s.WriteU32(element.ResourceId);
        s.WriteFloat(element.Offset.x);
        s.WriteFloat(element.Offset.y);
        s.WriteFloat(element.Offset.z);
      }
    } else {
      s.WriteU16(RecordResource);
      s.WriteU32(resource->Id);
    }
    KGeometryResourceBaseCreator* creator = KGeometryResourceBaseCreator::Of(resource.get());
    // Without a creator there is no smoothing angle, mesh or material to write, so the opening
    // record stands alone.
    if (creator == nullptr) continue;
    const KGeometryResourceBaseCreatorParameters& common = creator->Parameters;
    s.WriteU16(RecordSmoothAngle);
    s.WriteFloat(SmoothCosine(common.SmoothAngle));
    if (creator->StoresGeometry()) {
      s.WriteU16(RecordMesh);
      // False is taken as a cancel by the user; a stream that ran out of memory is noticed at the
      // end of Write.
      if (!s.WriteMesh(resource.get())) return Refuse("The publishing was cancelled");
    }
    if (!WriteCreator(*resource, *creator)) return false;
    s.WriteU16(RecordResourceMaterial);
    s.WriteU32(static_cast<std::uint32_t>(common.MaterialId));
    s.WriteU8(common.DistortionType == 1 ? 1 : 0);
    s.WriteFloat(common.DistortionMaxRange);
  }
  return true;
}

// The creator writers reach the stream's code field through this method, so the selection's counts
// match the records written. A code without a slot is written but not counted.
void KSceneRecordWriter::WriteCreatorCode(unsigned code) {
  stream_.WriteU16(code);
  const int slot = SceneRecordCreatorSlot(code);
  if (slot >= 0) selection_.CountCreator(slot);
}

bool KSceneRecordWriter::WriteCreator(const KGeometryResource& resource,
                                      KGeometryResourceBaseCreator& creator) {
  const CreatorWriter* writer = WriterOf(creator.GetType());
  // Text, clone and imported geometry write no creator record.
  if (writer == nullptr) return true;
  // The callbacks give the free functions access to this writer's members. They capture this and
  // the record holds a reference to the stream, so it must not outlive the call.
  CreatorRecord record{stream_, [this](unsigned code) { WriteCreatorCode(code); },
                       [this](const std::string& message) { return Refuse(message); }};
  return writer->write(record, resource, creator);
}

void KSceneRecordWriter::WriteGroups() {
  KSceneStreamWriter& s = stream_;
  for (const auto& [id, group] : scene_.Objects().Groups()) {
    if (!KPublishSelection::IsGroupPublished(*group, exportHidden_)) continue;
    const KGeometryGroupParameters& p = group->Parameters;
    s.WriteU16(RecordGroup);
    s.WriteU32(group->Id);
    // A parent of 0 means the group is at the top level; the stored parent id is ignored unless
    // InGroup is set.
    s.WriteU32(p.InGroup ? p.ParentGroupId : 0u);
    WritePoint(s, p.BasePosition);
    WritePoint(s, p.BaseRotation);
    WritePoint(s, p.BaseScale);
    s.WriteTrack(group->PositionSpline.get());
    s.WriteTrack(group->RotationSpline.get());
    s.WriteTrack(group->ScaleSpline.get());
    // Written only if the pivot differs from a default KPoint. The record has no group id and
    // applies to the group just written.
    if (p.Pivot != KPoint()) {
      s.WriteU16(RecordGroupPivot);
      WritePoint(s, p.Pivot);
    }
  }
}

bool KSceneRecordWriter::WriteInstances() {
  KSceneStreamWriter& s = stream_;
  for (const auto& [id, instance] : scene_.Objects().Instances()) {
    if (!KPublishSelection::IsInstancePublished(scene_, *instance, exportHidden_)) continue;
    const KGeometryInstanceParameters& p = instance->Parameters;
    // Built before the record's code is written, so an address that is too long is refused without
    // leaving a partial instance. The length is checked after escaping, which can make the address
    // much longer.
    const std::string url = p.MouseClickEvent == 1 ? MovieAddress(p.LinkURL) : std::string();
    if (url.size() > MaxU16)
      return Refuse("The link URL of " + Quoted(p.Name) + " is longer than 65535 bytes");
    s.WriteU16(RecordInstance);
    // Only the low 20 bits of the id are written: 0x123456 becomes 0x23456.
    s.WriteU32(instance->Id & 0xFFFFFu);
    s.WriteU32(instance->ResourceId);
    s.WriteU32(p.InGroup ? p.ParentGroupId : 0u);
    s.WriteU8(0);
    WritePoint(s, p.BasePosition);
    WritePoint(s, p.BaseRotation);
    WritePoint(s, p.BaseScale);
    s.WriteTrack(instance->PositionSpline.get());
    s.WriteTrack(instance->RotationSpline.get());
    s.WriteTrack(instance->ScaleSpline.get());
    if (p.Pivot != KPoint()) {
      s.WriteU16(RecordInstancePivot);
      WritePoint(s, p.Pivot);
    }
    if (p.MouseClickEvent == 1) {
      s.WriteU16(RecordLinkClick);
      // The address is preceded by its length in bytes and has no terminator.
      s.WriteU16(static_cast<unsigned>(url.size()));
      s.WriteBytes(url.size(), url.data());
      s.WriteU32(static_cast<std::uint32_t>(p.LinkTarget));
    } else if (p.MouseClickEvent == 2 && p.MouseClickCamera != 0) {
      s.WriteU16(RecordPhotoTargetClick);
      s.WriteU32(p.MouseClickTransition);
      s.WriteU32(p.MouseClickCamera);
    }
    // The over events 3 to 10 share one code and are told apart by the event number written after
    // it; each other event has its own code.
    const int event = p.MouseOverEvent;
    unsigned code = 0;
    if (event == 1)
      code = RecordMouseOverColor;
    else if (event == 2)
      code = RecordMouseOverLinesColor;
    else if (event >= 3 && event <= 10)
      code = RecordMouseOverSwitch;
    else if (event == 11)
      code = RecordMouseOverMove;
    else if (event == 12)
      code = RecordMouseOverRotate;
    else if (event == 13)
      code = RecordMouseOverScale;
    else if (event == 14)
      code = RecordMouseOverPause;
    // Event 0 and any value outside 1 to 14 write nothing. The mouse-over record is the last of an
    // instance, so this and the next two early exits skip nothing else; a record added for all
    // instances belongs above this line.
    if (code == 0) continue;
    s.WriteU16(code);
    if (code == RecordMouseOverSwitch) {
      s.WriteU8(static_cast<unsigned>(event));
      continue;
    }
    if (code == RecordMouseOverPause) continue;
    // The five remaining events share the transition and tween fields and differ only in the last
    // value, a color or a point.
    s.WriteU32(p.MouseOverTransition);
    s.WriteU8(static_cast<unsigned>(p.TweenType));
    s.WriteFloat(p.TweenParameter);
    s.WriteFloat(p.TweenParameter1);
    s.WriteFloat(p.TweenParameter2);
    if (code == RecordMouseOverColor)
      s.WriteRGB(p.FillColor);
    else if (code == RecordMouseOverLinesColor)
      s.WriteRGB(p.LinesColor);
    else if (code == RecordMouseOverMove)
      WritePoint(s, p.MouseOverMove);
    else if (code == RecordMouseOverRotate)
      WritePoint(s, p.MouseOverRotate);
    else
      WritePoint(s, p.MouseOverScale);
  }
  return true;
}

void KSceneRecordWriter::WriteCameras() {
  KSceneStreamWriter& s = stream_;
  for (const auto& [id, camera] : scene_.Objects().Cameras()) {
    const KCameraParameters& p = camera->Parameters;
    s.WriteU16(RecordCamera);
    s.WriteU8(static_cast<unsigned>(p.Type));
    s.WriteFloat(p.FieldOfView);
    s.WriteU32(camera->Id);
    s.WriteTrack(camera->PositionSpline.get());
    s.WriteTrack(camera->GetTargetSpline());
    s.WriteTrack(camera->RotationSpline.get());
    // One enabled input is enough for the record, which then holds all nine floats. A disabled
    // input is written as three zeros, so the layout stays fixed: rotation about X, rotation about
    // Y, zoom.
    if (p.MouseEventsRotateX || p.MouseEventsRotateY || p.MouseEventsZoom) {
      s.WriteU16(RecordCameraMouseInput);
      const auto group = [&s](bool on, float minimum, float maximum, float multiplier) {
        s.WriteFloat(on ? minimum : 0.0f);
        s.WriteFloat(on ? maximum : 0.0f);
        s.WriteFloat(on ? multiplier : 0.0f);
      };
      group(p.MouseEventsRotateX, p.MouseEventsMinRotateX, p.MouseEventsMaxRotateX,
            p.MouseEventsMultiplierRotateX);
      group(p.MouseEventsRotateY, p.MouseEventsMinRotateY, p.MouseEventsMaxRotateY,
            p.MouseEventsMultiplierRotateY);
      group(p.MouseEventsZoom, p.MouseEventsMinZoom, p.MouseEventsMaxZoom,
            p.MouseEventsMultiplierZoom);
    }
    // Extends the camera just written and, like the mouse input record, carries no camera id.
    if (p.Type == KCamera::TypePresentation) {
      s.WriteU16(RecordPresentationCamera);
      s.WriteFloat(p.RotationX);
      s.WriteFloat(p.RotationY);
      s.WriteFloat(p.RotationZ);
      s.WriteU8((p.EnableMoving ? 1u : 0u) | (p.EnableScaling ? 2u : 0u));
    }
  }
}

void KSceneRecordWriter::WriteStartView() {
  KSceneStreamWriter& s = stream_;
  // A camera view is only a reference by id to one of the cameras, while any other view is written
  // out in full with its angles, pan and scale.
  if (projection_.ProjectionKind == KProjectionInfo::KindCamera) {
    s.WriteU16(RecordMainCamera);
    s.WriteU32(header_.activeCameraId);
    return;
  }
  s.WriteU16(RecordStaticView);
  s.WriteU8(projection_.ProjectionKind == KProjectionInfo::KindPerspective ? 1 : 0);
  WritePoint(s, projection_.ViewAngles);
  s.WriteFloat(projection_.Pan.x);
  s.WriteFloat(projection_.Pan.y);
  s.WriteFloat(projection_.Pan.z);
  // The view's scale, not its zoom: in perspective it is the zoom over the
  // field of view's factor (FOV / 11), which the player multiplies back.
  s.WriteFloat(projection_.Scale);
}

void KSceneRecordWriter::WriteLights() {
  KSceneStreamWriter& s = stream_;
  for (const auto& [id, light] : scene_.Objects().Lights()) {
    const KLightParameters& p = light->Parameters;
    // A hidden light is left out unless hidden objects are exported too.
    if (!p.Visible && !exportHidden_) continue;
    s.WriteU16(RecordLight);
    s.WriteU8(static_cast<unsigned>(p.Type));
    s.WriteRGB(p.Color);
    s.WriteU32(light->Id);
    s.WriteTrack(light->PositionSpline.get());
    s.WriteTrack(light->RotationSpline.get());
  }
}

bool KSceneRecordWriter::WriteTextures() {
  KSceneStreamWriter& s = stream_;
  for (const auto& [id, texture] : scene_.Objects().Textures()) {
    const KTextureParameters& p = texture->Parameters;
    // Skipping comes before the image check, so a texture that is not published cannot stop the
    // publishing with an unsupported image.
    if (selection_.usedTextures.count(texture->Id) == 0 && !p.AlwaysPublish) continue;
    // A negative size becomes 0 instead of a huge unsigned value, and the check below then refuses
    // the texture.
    const std::size_t size = p.ImageSize > 0 ? static_cast<std::size_t>(p.ImageSize) : 0;
    if (!IsPublishableImage(p.ImageData.get(), size))
      return Refuse("The texture " + Quoted(p.Name) + " holds no JPEG or PNG image");
    s.WriteU16(RecordTexture);
    // Comes from the same cache as the byte in the material's texture record, so the two agree.
    s.WriteU8(TextureHasAlpha(texture->Id) ? 1 : 0);
    s.WriteU32(texture->Id);
    s.WriteU32(static_cast<std::uint32_t>(size));
    s.WriteBytes(size, p.ImageData.get());
  }
  return true;
}
