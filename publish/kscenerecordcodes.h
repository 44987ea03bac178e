#pragma once

#include <cstddef>
#include <cstdint>

// The records of the scene stream, as the movie's runtime reads them: one
// line a record kind, the only list of them. The publisher's writer, the
// test encoders and the runtime's code list
// (runtime/com/quarnell/ombrisk3d/scene/KSceneRecordCodes.hx, generated from
// this list by runtime_record_codes; the CTest runtime.record_codes fails
// while it is stale) all take their codes from here.
//
// X(Name, code, place, fields, creator slot, creator method):
// - Name: the record's name; the C++ constant is Record<Name>, the Haxe one
//   RECORD_<NAME IN UPPER SNAKE CASE>.
// - place: where the record lives in the stream (KSceneRecordPlace).
// - fields: the body in writing order, "<type> <name>" separated by ", ";
//   the types are those of KSceneRecordField. No record carries its length:
//   a reader knows the body from the code.
// - creator slot: the publish selection's slot that a creator record counts
//   (-1 for one that counts none, and for the records that are no creator).
// - creator method: the method of the runtime's geometry resource that
//   builds the mesh of a creator record; null for the other records.
// Codes 17, 20, 21 and 47 are not written.
#define OMBRISK_SCENE_RECORDS(X)                                                                   \
  X(End, 0, Stream, "", -1, nullptr)                                                               \
  X(Ambient, 1, Scene, "color ambient", -1, nullptr)                                               \
  X(Instance, 2, StartsInstance,                                                                   \
    "u32 id, u32 resource, u32 group, u8 flags, f32x3 basePosition, f32x3 baseRotation, "          \
    "f32x3 baseScale, track position, track rotation, track scale",                                \
    -1, nullptr)                                                                                   \
  X(Resource, 3, StartsResource, "u32 id", -1, nullptr)                                            \
  X(Torus, 4, Resource, "f32 radius1, f32 radius2, u16 sides2, u16 sides1, u8 lines", 6,           \
    "CreateTorus")                                                                                 \
  X(StaticView, 5, Scene, "u8 perspective, f32x3 angles, f32x3 pan, f32 scale", -1, nullptr)       \
  X(Camera, 6, StartsCamera,                                                                       \
    "u8 type, f32 fieldOfView, u32 id, track position, track target, track rotation", -1, nullptr) \
  X(MainCamera, 7, Scene, "u32 camera", -1, nullptr)                                               \
  X(CameraMouseInput, 8, Camera, "f32x3 rotateX, f32x3 rotateY, f32x3 zoom", -1, nullptr)          \
  X(PresentationCamera, 9, Camera, "f32x3 rotation, u8 options", -1, nullptr)                      \
  X(Light, 10, StartsLight, "u8 type, rgb colour, u32 id, track position, track rotation", -1,     \
    nullptr)                                                                                       \
  X(Group, 11, StartsGroup,                                                                        \
    "u32 id, u32 parent, f32x3 basePosition, f32x3 baseRotation, f32x3 baseScale, "                \
    "track position, track rotation, track scale",                                                 \
    -1, nullptr)                                                                                   \
  X(GroupPivot, 12, Group, "f32x3 pivot", -1, nullptr)                                             \
  X(InstancePivot, 13, Instance, "f32x3 pivot", -1, nullptr)                                       \
  X(TiledTorus, 14, Resource,                                                                      \
    "f32 radius1, f32 radius2, u16 sides2, u16 sides1, u8 operator, u16x6 tiles", 7,               \
    "CreateTiledTorus")                                                                            \
  X(Mesh, 15, Resource, "mesh mesh", -1, nullptr)                                                  \
  X(ResourceMaterial, 16, Resource, "u32 material, u8 distortion, f32 distortionRange", -1,        \
    nullptr)                                                                                       \
  X(TexturedPlane, 18, Resource,                                                                   \
    "f32 height, f32 width, u16 heightSegments, u16 widthSegments, u8 lines", -1,                  \
    "CreateTexturedPlane")                                                                         \
  X(Texture, 19, StartsTexture, "u8 alpha, u32 id, bytes32 image", -1, nullptr)                    \
  X(Plane, 22, Resource, "f32 size, u16 sides, u8 lines", 12, "CreatePlane")                       \
  X(TiledPlane, 23, Resource, "f32 size, u16 sides, u8 operator, u16x6 tiles", 13,                 \
    "CreateTiledPlane")                                                                            \
  X(Box, 24, Resource, "f32 size", 17, "CreateBox")                                                \
  X(SegmentedBox, 25, Resource, "u8 reserved, f32 size, u16 segments, u8 lines", 18,               \
    "CreateSegmentedBox")                                                                          \
  X(TilledBox, 26, Resource, "u8 operator, f32 size, u16 segments, u16x6 tiles", 19,               \
    "CreateTilledBox")                                                                             \
  X(SkewTilledBox, 27, Resource, "u8 operator, f32 size, u16 segments, u16x6 tiles", 20,           \
    "CreateSkewTilledBox")                                                                         \
  X(Sphere, 28, Resource, "f32 radius, u16 sides, u8 reserved, u8 lines", 10, "CreateSphere")      \
  X(TiledSphere, 29, Resource, "f32 radius, u16 sides, u8 operator, u16x6 tiles", 11,              \
    "CreateTiledSphere")                                                                           \
  X(ExtrudedSphere, 30, Resource,                                                                  \
    "f32 radius, u16 sides, u8 flags, f32 baseSize, f32 topSize, f32 nearDistance, "               \
    "f32 farDistance",                                                                             \
    16, "CreateExtrudedSphere")                                                                    \
  X(FullCylinder, 31, Resource, "f32 radius, f32 height, u16 sides, u8 verticalLines", 8,          \
    "CreateFullCylinder")                                                                          \
  X(SlicedCylinder, 32, Resource,                                                                  \
    "f32 radius, f32 height, u16 sides, f32 angle, u8 verticalLines", 9, "CreateSlicedCylinder")   \
  X(Arrow, 33, Resource,                                                                           \
    "u8 reserved, f32 angle, f32 lengthOrRadius, u16 segments, f32 width, f32 height, "            \
    "f32 headWidth, f32 headLength",                                                               \
    15, "CreateArrow")                                                                             \
  X(RadialExtrude, 34, Resource, "contours profile, f32 height, u16 segments, u8 flags", 3,        \
    "CreateRadialExtrude")                                                                         \
  X(LinearExtrude, 35, Resource, "contours profile, f32 height, u16 segments, u8 flags", 5,        \
    "CreateLinearExtrude")                                                                         \
  X(Gear, 36, Resource,                                                                            \
    "u8 reserved, u16 teeth, f32 teethHeight, f32 internalRadius, f32 externalRadius, "            \
    "f32 height, f32 base, u16 segments, u16 twist, f32 taper",                                    \
    14, "CreateGear")                                                                              \
  X(ResourceArray, 37, StartsResource, "u32 id, elements elements", -1, nullptr)                   \
  X(MouseOverColor, 38, Instance, "u32 transition, u8 tween, f32x3 tweenParameters, rgb colour",   \
    -1, nullptr)                                                                                   \
  X(MouseOverLinesColor, 39, Instance,                                                             \
    "u32 transition, u8 tween, f32x3 tweenParameters, rgb colour", -1, nullptr)                    \
  X(MouseOverMove, 40, Instance, "u32 transition, u8 tween, f32x3 tweenParameters, f32x3 move",    \
    -1, nullptr)                                                                                   \
  X(MouseOverRotate, 41, Instance,                                                                 \
    "u32 transition, u8 tween, f32x3 tweenParameters, f32x3 angles", -1, nullptr)                  \
  X(MouseOverScale, 42, Instance,                                                                  \
    "u32 transition, u8 tween, f32x3 tweenParameters, f32x3 factors", -1, nullptr)                 \
  X(MouseOverSwitch, 43, Instance, "u8 event", -1, nullptr)                                        \
  X(MouseOverPause, 44, Instance, "", -1, nullptr)                                                 \
  X(PhotoTargetClick, 45, Instance, "u32 transition, u32 camera", -1, nullptr)                     \
  X(LinkClick, 46, Instance, "text16 address, u32 target", -1, nullptr)                            \
  X(Material, 48, StartsMaterial,                                                                  \
    "u32 id, rgb fill, f32 opacity, rgb specular, u8 flags, u8 blending, u8 fillShader, "          \
    "u8 shading, f32 selfIllumination, f32 shininess",                                             \
    -1, nullptr)                                                                                   \
  X(MaterialLines, 49, Material, "rgb colour, f32 thickness, f32 maxRange", -1, nullptr)           \
  X(CartoonShader, 50, Material, "u8 levels, rgb lineColour, f32 lineThickness", -1, nullptr)      \
  X(SurfacePoints, 51, Material, "u8 on, rgb colour, f32 size", -1, nullptr)                       \
  X(MaterialTexture, 52, Material, "u32 texture, u8 alpha", -1, nullptr)                           \
  X(SmoothAngle, 53, Resource, "f32 cosine", -1, nullptr)

enum KSceneRecordCode : unsigned {
#define OMBRISK_SCENE_RECORD_CODE(name, code, place, fields, slot, method) Record##name = code,
  OMBRISK_SCENE_RECORDS(OMBRISK_SCENE_RECORD_CODE)
#undef OMBRISK_SCENE_RECORD_CODE
};

// Where a record lives: the end of the stream, the scene as a whole, the
// start of an object of a kind, or the current object of a kind (the one
// the last record that starts that kind started).
enum class KSceneRecordPlace : std::uint8_t {
  Stream,
  Scene,
  StartsMaterial,
  Material,
  StartsTexture,
  StartsResource,
  Resource,
  StartsGroup,
  Group,
  StartsInstance,
  Instance,
  StartsCamera,
  Camera,
  StartsLight,
};

// The field types of the record bodies. Fixed ones: u8, u16, u32, f32 (all
// little-endian), rgb (red, green, blue bytes), color (0x00RRGGBB as u32),
// f32x3 (a point or three values), u16x6 (the six tiling counts). Sized
// ones: track (u32 key count, 54 bytes a key), mesh (the mesh block of
// KSceneStreamWriter::WriteMesh), bytes32 (u32 length, the bytes), text16
// (u16 length, the bytes), elements (u16 count, then u32 resource and
// f32x3 offset each), contours (u16 contour count; each a u16 point count,
// then each point a u8 tag and either two f32, or a u16 point number when
// tag bit 0 marks a repeat).
struct KSceneRecordKind {
  unsigned code;
  const char* name;
  KSceneRecordPlace place;
  const char* fields;
  int creatorSlot;
  const char* creatorMethod;

  bool IsCreator() const { return creatorMethod != nullptr; }
};

inline constexpr KSceneRecordKind SceneRecordKinds[] = {
#define OMBRISK_SCENE_RECORD_KIND(name, code, place, fields, slot, method) \
  {code, #name, KSceneRecordPlace::place, fields, slot, method},
    OMBRISK_SCENE_RECORDS(OMBRISK_SCENE_RECORD_KIND)
#undef OMBRISK_SCENE_RECORD_KIND
};

inline constexpr std::size_t SceneRecordKindCount =
    sizeof(SceneRecordKinds) / sizeof(SceneRecordKinds[0]);

// Every code once, in ascending order.
constexpr bool SceneRecordCodesAscend() {
  for (std::size_t i = 1; i < SceneRecordKindCount; ++i)
    if (SceneRecordKinds[i - 1].code >= SceneRecordKinds[i].code) return false;
  return true;
}
static_assert(SceneRecordCodesAscend(), "the record kinds are listed once each, by ascending code");

// The kind of a code; null for a code the stream does not use.
constexpr const KSceneRecordKind* FindSceneRecordKind(unsigned code) {
  for (const KSceneRecordKind& kind : SceneRecordKinds)
    if (kind.code == code) return &kind;
  return nullptr;
}

// The creator slot of a creator record's code; -1 for any other code.
constexpr int SceneRecordCreatorSlot(unsigned code) {
  const KSceneRecordKind* kind = FindSceneRecordKind(code);
  return kind != nullptr ? kind->creatorSlot : -1;
}
