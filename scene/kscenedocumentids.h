#pragma once

#include <cstdint>

// The chunk ids of the scene document and its header words. A chunk is a
// 32-bit id, a 32-bit body size (not counting these 8 bytes) and the body;
// the low five bits of some ids carry the layout version of their body.

// "Ombrisk" and the version byte, as the two little-endian words written.
inline constexpr std::uint32_t DocHeaderFirst = 'O' | 'm' << 8 | 'b' << 16 | 'r' << 24;
inline constexpr std::uint32_t DocHeaderSecond = 'i' | 's' << 8 | 'k' << 16;

// Top level.
inline constexpr std::uint32_t DocView = 0x0F00;
inline constexpr std::uint32_t DocActiveView = 0x0F10;
inline constexpr std::uint32_t DocSceneData = 0x1000;
inline constexpr std::uint32_t DocSceneDataV1 = 0x1001;  // older documents only
inline constexpr std::uint32_t DocLight = 0x2000;
inline constexpr std::uint32_t DocTexture = 0x2800;
inline constexpr std::uint32_t DocCamera = 0x3000;
inline constexpr std::uint32_t DocMaterial = 0x3400;
inline constexpr std::uint32_t DocInstance = 0x4000;
inline constexpr std::uint32_t DocGroup = 0x4100;
inline constexpr std::uint32_t DocResource = 0x5000;
inline constexpr std::uint32_t DocResourceArray = 0x5100;

// Object bodies inside their containers.
inline constexpr std::uint32_t DocLightBody = 0x2001;
inline constexpr std::uint32_t DocTextureBody = 0x2801;
inline constexpr std::uint32_t DocCameraBody = 0x3001;
inline constexpr std::uint32_t DocCameraBodyV2 = 0x3002;  // older documents only
inline constexpr std::uint32_t DocMaterialBody = 0x3401;
inline constexpr std::uint32_t DocInstanceBody = 0x4001;
inline constexpr std::uint32_t DocInstanceBodyV2 = 0x4002;  // older documents only
inline constexpr std::uint32_t DocGroupBody = 0x4101;
inline constexpr std::uint32_t DocResourceRecord = 0x5001;
inline constexpr std::uint32_t DocStoredMesh = 0x5020;
inline constexpr std::uint32_t DocSurface = 0x6000;          // older documents only
inline constexpr std::uint32_t DocSurfaceExtended = 0x6001;  // older documents only

// In any container: the texts of the object that the Western code page
// cannot hold, in full (scene/kdocumenttexts.h); written last, only for an
// object that has such a text.
inline constexpr std::uint32_t DocTexts = 0x0E01;

// The numbers of the text fields in their bodies, as the bodies' messages
// number them.
inline constexpr std::uint32_t DocLightName = 2;
inline constexpr std::uint32_t DocCameraName = 2;
inline constexpr std::uint32_t DocInstanceName = 2;
inline constexpr std::uint32_t DocInstanceLinkURL = 8;
inline constexpr std::uint32_t DocGroupName = 2;
inline constexpr std::uint32_t DocMaterialName = 24;
inline constexpr std::uint32_t DocTextureName = 1;
inline constexpr std::uint32_t DocResourceName = 1;
inline constexpr std::uint32_t DocResourceSecondName = 2;
inline constexpr std::uint32_t DocTextCreatorText = 6;
inline constexpr std::uint32_t DocTextCreatorFontName = 7;

// Tracks: position, rotation (a light's direction), scale, target; the
// 0x11xx forms hold keys of layout 0 (older documents only).
inline constexpr std::uint32_t DocPositionTrack = 0x1201;
inline constexpr std::uint32_t DocRotationTrack = 0x1301;
inline constexpr std::uint32_t DocScaleTrack = 0x1401;
inline constexpr std::uint32_t DocTargetTrack = 0x1501;
inline constexpr std::uint32_t DocPositionTrackV0 = 0x1100;
inline constexpr std::uint32_t DocRotationTrackV0 = 0x1101;
inline constexpr std::uint32_t DocScaleTrackV0 = 0x1102;
inline constexpr std::uint32_t DocTargetTrackV0 = 0x1103;

// The layout version an id carries.
constexpr int DocLayoutVersion(std::uint32_t id) { return static_cast<int>(id & 0x1F); }
