#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <memory>

// Per-triangle vertex arrays (positions, normals, colours, secondary colours
// and texture coordinates of up to three units) filled on the client side,
// uploaded once into buffer objects when the driver has them and drawn as
// triangles. Without buffer objects it draws from the client arrays.
//
// A filler calls Create, writes the arrays it asked for and sets
// TriangleCount, then calls Upload; Draw may follow any number of times.
//
// The arrays hold the triangles' corners in order, three vertices a
// triangle, unless the filler shares vertices: it then writes each distinct
// vertex once at the front of the arrays, three indices a triangle into the
// array of CreateIndices, and sets VertexCount to the vertices written; the
// upload takes only those, and Draw draws the triangles by index. A
// vertex's shading then runs once for all the triangles that share it.
//
// The client arrays are scratch space: an array that has been uploaded, or
// whose buffer is gone, goes back to a pool of the run and serves the next
// build of any buffer. A mesh rebuilt again and again (every edit of a
// creator makes new surfaces) so writes into memory it already touched
// instead of fresh pages from the system. The pool, and the ring of buffer
// names (KExtensions), are the views' thread's: a buffer made without them
// (pooled false) takes nothing from them and frees its arrays and names
// itself, and can be filled and drawn on another thread.
class KVertexBuffer {
 public:
  static constexpr int Positions = 1;
  static constexpr int Normals = 2;
  static constexpr int Colors = 4;
  static constexpr int SecondaryColors = 8;
  static constexpr int TextureCoordinates = 16;

  explicit KVertexBuffer(bool pooled = true);
  ~KVertexBuffer();
  KVertexBuffer(const KVertexBuffer&) = delete;
  KVertexBuffer& operator=(const KVertexBuffer&) = delete;

  // Prepares the arrays of the flags for capacity triangles and units
  // texture-coordinate sets (1 to 3). False for a negative capacity (the
  // buffer unchanged) or when an array cannot be allocated: the flags and
  // the capacity are then already the new ones while the arrays from the
  // failed one on may be smaller, so the buffer must not be filled.
  // Every Create starts without shared vertices.
  bool Create(int flags, int capacity, int units);
  // The index array for capacity triangles; false when it cannot be
  // allocated (the buffer then stays one of whole triangles).
  bool CreateIndices();
  // Back to whole triangles: the index array goes and VertexCount is -1.
  void DropIndices();
  // Moves the arrays into buffer objects and frees them; without buffer
  // objects the arrays stay and are drawn from.
  void Upload();
  // Draws TriangleCount triangles with the attributes of both the mask and
  // the flags.
  void Draw(int mask);
  void FreeClientArrays();

  int GetFlags() const { return flags_; }
  int GetCapacity() const { return capacity_; }
  int GetUnits() const { return units_; }

  // The client arrays, null when absent: 9 floats a triangle for positions,
  // normals and secondary colours, 12 for colours, units * 9 for texture
  // coordinates (per vertex the units lie together).
  float* GetPositions() { return positions_.data.get(); }
  float* GetNormals() { return normals_.data.get(); }
  float* GetColors() { return colors_.data.get(); }
  float* GetSecondaryColors() { return secondaryColors_.data.get(); }
  float* GetTextureCoordinates() { return textureCoordinates_.data.get(); }
  // Three indices a triangle, null without shared vertices.
  GLuint* GetIndices() { return indices_.get(); }
  bool IsIndexed() const { return indexed_; }

  GLuint GetPositionBuffer() const { return positionBuffer_; }
  GLuint GetTextureCoordinateBuffer() const { return textureCoordinateBuffer_; }
  GLuint GetIndexBuffer() const { return indexBuffer_; }

  // The arrays the pool holds for the next builds, and their bytes.
  static std::size_t GetPooledArrays();
  static std::size_t GetPooledBytes();
  // Frees the pool.
  static void ReleasePool();

  // Triangles written by the filler and drawn.
  int TriangleCount = 0;
  // The distinct vertices a filler that shares vertices wrote; -1 for
  // whole triangles. Never read past three a triangle of the capacity.
  int VertexCount = -1;

 private:
  // One client array: floats for the triangles it was sized for.
  struct Array {
    std::unique_ptr<float[]> data;
    std::size_t floats = 0;
    long long triangles = 0;  // the capacity it was prepared for
  };
  bool Prepare(Array& array, long long floatsPerTriangle, GLuint& name);
  // Frees the array, into the pool where the buffer uses it.
  void GiveBack(Array& array) const;

  bool pooled_ = true;
  int flags_ = 0;
  GLuint colorBuffer_ = 0;
  GLuint secondaryColorBuffer_ = 0;
  GLuint positionBuffer_ = 0;
  GLuint normalBuffer_ = 0;
  GLuint textureCoordinateBuffer_ = 0;
  GLuint indexBuffer_ = 0;
  int capacity_ = 0;
  int units_ = 1;
  Array positions_;
  Array normals_;
  Array colors_;
  Array secondaryColors_;
  Array textureCoordinates_;
  std::unique_ptr<GLuint[]> indices_;
  bool indexed_ = false;  // the triangles are drawn by index
};
