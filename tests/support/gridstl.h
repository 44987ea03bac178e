#pragma once

// A binary STL file of a height field for tests of large imports: columns x
// rows cells of two triangles each, written a row at a time, so that a
// model of millions of faces is made without holding it whole.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/kbyteorder.h"

// Writes the file and returns its size in bytes.
inline std::int64_t WriteGridStl(const std::string& path, int columns, int rows) {
  std::ofstream out(path, std::ios::binary);
  std::string header(80, '\0');
  out.write(header.data(), 80);
  const std::uint32_t count = static_cast<std::uint32_t>(2) * columns * rows;
  char word[4];
  StoreLittleU32(reinterpret_cast<unsigned char*>(word), count);
  out.write(word, 4);
  std::vector<unsigned char> row(static_cast<std::size_t>(columns) * 2 * 50);
  auto height = [](int x, int y) { return static_cast<float>((x * 7 + y * 13) % 17) * 0.01f; };
  for (int y = 0; y < rows; ++y) {
    unsigned char* at = row.data();
    for (int x = 0; x < columns; ++x) {
      const float corners[2][9] = {
          {float(x), float(y), height(x, y), float(x + 1), float(y), height(x + 1, y), float(x + 1),
           float(y + 1), height(x + 1, y + 1)},
          {float(x), float(y), height(x, y), float(x + 1), float(y + 1), height(x + 1, y + 1),
           float(x), float(y + 1), height(x, y + 1)}};
      for (const auto& triangle : corners) {
        for (int i = 0; i < 3; ++i) StoreLittleFloat(at + 4 * i, 0.0f);
        for (int i = 0; i < 9; ++i) StoreLittleFloat(at + 12 + 4 * i, triangle[i]);
        at[48] = at[49] = 0;
        at += 50;
      }
    }
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  return 84 + 50 * static_cast<std::int64_t>(count);
}
