#pragma once

// Small LightWave files written by hand: big-endian fields, chunks and
// sub-chunks padded to even sizes (or not, where a test wants the fault).

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace lwofixtures {

inline std::string U32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
inline std::string U16(std::uint32_t v) {
  return {static_cast<char>(v >> 8), static_cast<char>(v)};
}
inline std::string F32(float f) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &f, 4);
  return U32(bits);
}
// A variable-length index: 2 bytes below 0xFF00, else 4.
inline std::string VX(std::uint32_t v) { return v < 0xFF00 ? U16(v) : U32(v | 0xFF000000u); }
// A name with its zero and, to an even length, its pad byte.
inline std::string S(const std::string& text) {
  std::string out = text + '\0';
  if (out.size() % 2 != 0) out += '\0';
  return out;
}

// A chunk: id, 32-bit size and body, padded to an even length unless pad
// is false.
inline std::string Chunk(const char* id, const std::string& body, bool pad = true) {
  std::string out = std::string(id, 4) + U32(static_cast<std::uint32_t>(body.size())) + body;
  if (pad && body.size() % 2 != 0) out += '\0';
  return out;
}
// A sub-chunk: id, 16-bit size and body, padded like a chunk.
inline std::string Sub(const char* id, const std::string& body, bool pad = true) {
  std::string out = std::string(id, 4) + U16(static_cast<std::uint32_t>(body.size())) + body;
  if (pad && body.size() % 2 != 0) out += '\0';
  return out;
}

inline std::string Form(const char* type, const std::string& body) {
  return Chunk("FORM", std::string(type, 4) + body);
}

// Points given as x, y, z triples.
inline std::string Points(std::initializer_list<float> xyz) {
  std::string body;
  for (float f : xyz) body += F32(f);
  return Chunk("PNTS", body);
}
// One LWO2 polygon of the given points.
inline std::string Polygon(std::initializer_list<std::uint32_t> points, std::uint32_t flags = 0) {
  std::string out = U16(static_cast<std::uint32_t>(points.size()) | flags);
  for (std::uint32_t p : points) out += VX(p);
  return out;
}
inline std::string Faces(const std::string& polygons, const char* type = "FACE") {
  return Chunk("POLS", std::string(type, 4) + polygons);
}
// One LWOB polygon with its surface number.
inline std::string PolygonB(std::initializer_list<std::uint32_t> points, std::int16_t surface) {
  std::string out = U16(static_cast<std::uint32_t>(points.size()));
  for (std::uint32_t p : points) out += U16(p);
  return out + U16(static_cast<std::uint16_t>(surface));
}
// Polygon-tag entries of type SURF: polygon, tag pairs.
inline std::string SurfTags(std::initializer_list<std::uint32_t> pairs, const char* type = "SURF") {
  std::string body = std::string(type, 4);
  bool polygon = true;
  for (std::uint32_t v : pairs) {
    body += polygon ? VX(v) : U16(v);
    polygon = !polygon;
  }
  return Chunk("PTAG", body);
}
// A TXUV map of dimension 2: point, u, v triples.
inline std::string UVMap(const std::string& name, std::initializer_list<float> entries) {
  std::string body = "TXUV" + U16(2) + S(name);
  int i = 0;
  for (float f : entries) body += (i++ % 3 == 0) ? VX(static_cast<std::uint32_t>(f)) : F32(f);
  return Chunk("VMAP", body);
}
inline std::string Tags(std::initializer_list<const char*> names) {
  std::string body;
  for (const char* name : names) body += S(name);
  return Chunk("TAGS", body);
}
inline std::string Layer() {
  return Chunk("LAYR", U16(0) + U16(0) + F32(0) + F32(0) + F32(0) + S(""));
}
inline std::string Color(float r, float g, float b) {
  return Sub("COLR", F32(r) + F32(g) + F32(b) + VX(0));
}
// An LWO2 surface of the name with the given sub-chunks.
inline std::string Surface(const std::string& name, const std::string& subChunks) {
  return Chunk("SURF", S(name) + S("") + subChunks);
}
// An image-map block naming a clip and a UV map.
inline std::string ImageBlock(std::uint32_t clip, const std::string& map) {
  const std::string header = Sub("IMAP", S("\x80") + Sub("CHAN", "COLR") + Sub("ENAB", U16(1)));
  return Sub("BLOK", header + Sub("PROJ", U16(5)) + Sub("IMAG", VX(clip)) + Sub("VMAP", S(map)));
}
inline std::string ProceduralBlock() {
  return Sub("BLOK", Sub("PROC", S("\x80") + Sub("CHAN", "COLR")) + Sub("FUNC", S("Turbulence")));
}
inline std::string Clip(std::uint32_t index, const std::string& path) {
  return Chunk("CLIP", U32(index) + Sub("STIL", S(path)) + Sub("FLAG", U16(0) + U16(0)));
}

}  // namespace lwofixtures
