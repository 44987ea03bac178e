#pragma once

#include <GL/gl.h>

#include <memory>

// Per-triangle vertex arrays (positions, normals, colours, secondary colours
// and texture coordinates of up to three units) filled on the client side,
// uploaded once into buffer objects when the driver has them and drawn as
// triangles. Without buffer objects it draws from the client arrays.
//
// A filler calls Create, writes the arrays it asked for and sets
// TriangleCount, then calls Upload; Draw may follow any number of times.
class KVertexBuffer {
 public:
  static constexpr int Positions = 1;
  static constexpr int Normals = 2;
  static constexpr int Colors = 4;
  static constexpr int SecondaryColors = 8;
  static constexpr int TextureCoordinates = 16;

  KVertexBuffer();
  ~KVertexBuffer();
  KVertexBuffer(const KVertexBuffer&) = delete;
  KVertexBuffer& operator=(const KVertexBuffer&) = delete;

  // Prepares the arrays of the flags for capacity triangles and units
  // texture-coordinate sets (1 to 3). False for a negative capacity (the
  // buffer unchanged) or when an array cannot be allocated: the flags and
  // the capacity are then already the new ones while the arrays from the
  // failed one on may be smaller, so the buffer must not be filled.
  bool Create(int flags, int capacity, int units);
  // Moves the arrays into buffer objects and frees them; without buffer
  // objects the arrays stay and are drawn from.
  void Upload();
  // Draws TriangleCount triangles with the attributes of both the mask and
  // the flags.
  void Draw(int mask);
  void FreeClientArrays();

  int GetFlags() const { return flags; }
  int GetCapacity() const { return capacity; }
  int GetUnits() const { return units; }

  // The client arrays, null when absent: 9 floats a triangle for positions,
  // normals and secondary colours, 12 for colours, units * 9 for texture
  // coordinates (per vertex the units lie together).
  float* GetPositions() { return positions.get(); }
  float* GetNormals() { return normals.get(); }
  float* GetColors() { return colors.get(); }
  float* GetSecondaryColors() { return secondaryColors.get(); }
  float* GetTextureCoordinates() { return textureCoordinates.get(); }

  GLuint GetPositionBuffer() const { return positionBuffer; }
  GLuint GetTextureCoordinateBuffer() const { return textureCoordinateBuffer; }

  // Triangles written by the filler and drawn.
  int TriangleCount = 0;

 private:
  bool Prepare(std::unique_ptr<float[]>& array, long long& allocatedTriangles, int& allocatedUnits,
               long long floatsPerTriangle, int unitsNeeded, GLuint& name);

  int flags = 0;
  GLuint colorBuffer = 0;
  GLuint secondaryColorBuffer = 0;
  GLuint positionBuffer = 0;
  GLuint normalBuffer = 0;
  GLuint textureCoordinateBuffer = 0;
  int capacity = 0;
  int units = 1;
  std::unique_ptr<float[]> positions;
  std::unique_ptr<float[]> normals;
  std::unique_ptr<float[]> colors;
  std::unique_ptr<float[]> secondaryColors;
  std::unique_ptr<float[]> textureCoordinates;
  long long positionsTriangles = 0, normalsTriangles = 0, colorsTriangles = 0, secondaryTriangles = 0,
            textureTriangles = 0;
  int textureUnitsAllocated = 0;
};
