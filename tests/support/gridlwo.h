#pragma once

// An LWO2 file of a grid for tests and benchmarks of large LightWave
// imports: side x side points in one layer, at heights (x * y) % 7 (so that
// many of its quads are far from plane), their quads tagged "Even" and
// "Odd" by turns, a UV map of every point, and a surface for "Even" only.

#include <cstdint>
#include <cstring>
#include <string>

inline std::string GridLwo(std::uint32_t side) {
  auto u32 = [](std::string& out, std::uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(bytes, 4);
  };
  auto u16 = [](std::string& out, std::uint32_t v) {
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
  };
  auto f32 = [&](std::string& out, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    u32(out, bits);
  };
  auto vx = [&](std::string& out, std::uint32_t v) {
    if (v < 0xFF00)
      u16(out, v);
    else
      u32(out, v | 0xFF000000u);
  };
  auto chunk = [&](std::string& out, const char* id, const std::string& body) {
    out.append(id, 4);
    u32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    if (body.size() % 2 != 0) out += '\0';
  };
  std::string body = "LWO2";
  chunk(body, "TAGS", std::string("Even\0\0Odd\0", 10));
  std::string layer;
  u16(layer, 0);
  u16(layer, 0);
  for (int i = 0; i < 3; ++i) f32(layer, 0);
  layer += std::string(2, '\0');
  chunk(body, "LAYR", layer);
  std::string points;
  std::string uv = "TXUV";
  u16(uv, 2);
  uv += std::string("uv\0\0", 4);
  for (std::uint32_t y = 0; y < side; ++y)
    for (std::uint32_t x = 0; x < side; ++x) {
      f32(points, static_cast<float>(x));
      f32(points, static_cast<float>(y));
      f32(points, static_cast<float>((x * y) % 7));
      vx(uv, y * side + x);
      f32(uv, static_cast<float>(x) / side);
      f32(uv, static_cast<float>(y) / side);
    }
  chunk(body, "PNTS", points);
  chunk(body, "VMAP", uv);
  std::string polygons = "FACE";
  std::string tags = "SURF";
  std::uint32_t polygon = 0;
  for (std::uint32_t y = 0; y + 1 < side; ++y)
    for (std::uint32_t x = 0; x + 1 < side; ++x, ++polygon) {
      u16(polygons, 4);
      for (std::uint32_t p :
           {y * side + x, y * side + x + 1, (y + 1) * side + x + 1, (y + 1) * side + x})
        vx(polygons, p);
      vx(tags, polygon);
      u16(tags, polygon % 2);
    }
  chunk(body, "POLS", polygons);
  chunk(body, "PTAG", tags);
  chunk(body, "SURF", std::string("Even\0\0\0\0", 8));
  std::string file;
  chunk(file, "FORM", body);
  return file;
}
