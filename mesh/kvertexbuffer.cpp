#include "mesh/kvertexbuffer.h"

#include <new>

#include "mesh/kextensions.h"

namespace {

// Bytes of one triangle of each attribute.
constexpr long long PositionBytes = 36;
constexpr long long ColorBytes = 48;
constexpr long long TextureBytesPerUnit = 36;

GLenum TextureUnit(int k) { return static_cast<GLenum>(GL_TEXTURE0 + k); }

}  // namespace

KVertexBuffer::KVertexBuffer() = default;

KVertexBuffer::~KVertexBuffer() {
  FreeClientArrays();
  KExtensions& ext = GetExtensions();
  if (!ext.HasBufferObjects()) {
    return;
  }
  for (GLuint* name : {&positionBuffer, &normalBuffer, &colorBuffer, &secondaryColorBuffer, &textureCoordinateBuffer}) {
    if (*name != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, *name);
      ext.DeleteBuffers(1, name);
      *name = 0;
    }
  }
}

bool KVertexBuffer::Prepare(std::unique_ptr<float[]>& array, long long& allocatedTriangles, int& allocatedUnits,
                            long long floatsPerTriangle, int unitsNeeded, GLuint& name) {
  if (!array || allocatedTriangles < capacity || allocatedUnits < unitsNeeded) {
    const long long count = static_cast<long long>(capacity) * floatsPerTriangle;
    float* fresh = new (std::nothrow) float[static_cast<std::size_t>(count)];
    if (fresh == nullptr) {
      return false;
    }
    array.reset(fresh);
    allocatedTriangles = capacity;
    allocatedUnits = unitsNeeded;
  }
  KExtensions& ext = GetExtensions();
  if (name == 0 && ext.HasBufferObjects()) {
    ext.GenBuffers(1, &name);
  }
  return true;
}

bool KVertexBuffer::Create(int newFlags, int newCapacity, int newUnits) {
  if (newUnits < 1) {
    newUnits = 1;
  } else if (newUnits > 3) {
    newUnits = 3;
  }
  if (newCapacity < 0) {
    return false;
  }
  units = newUnits;
  flags = newFlags;
  capacity = newCapacity;
  if (capacity == 0) {
    return true;
  }
  int unused = 0;
  if ((flags & Positions) != 0 && !Prepare(positions, positionsTriangles, unused, 9, 0, positionBuffer)) {
    return false;
  }
  if ((flags & Normals) != 0 && !Prepare(normals, normalsTriangles, unused, 9, 0, normalBuffer)) {
    return false;
  }
  if ((flags & Colors) != 0 && !Prepare(colors, colorsTriangles, unused, 12, 0, colorBuffer)) {
    return false;
  }
  // Secondary colours are three floats a vertex but get the room of four.
  if ((flags & SecondaryColors) != 0 &&
      !Prepare(secondaryColors, secondaryTriangles, unused, 12, 0, secondaryColorBuffer)) {
    return false;
  }
  if ((flags & TextureCoordinates) != 0 &&
      !Prepare(textureCoordinates, textureTriangles, textureUnitsAllocated, 9LL * units, units,
               textureCoordinateBuffer)) {
    return false;
  }
  return true;
}

void KVertexBuffer::Upload() {
  KExtensions& ext = GetExtensions();
  if (capacity == 0 || !ext.HasBufferObjects()) {
    return;
  }
  const long long count = TriangleCount < 0 ? 0 : TriangleCount;
  struct Item {
    int flag;
    GLuint name;
    std::unique_ptr<float[]>* array;
    long long* allocated;
    long long bytes;
  };
  const Item items[] = {
      {Positions, positionBuffer, &positions, &positionsTriangles, PositionBytes},
      {Normals, normalBuffer, &normals, &normalsTriangles, PositionBytes},
      {Colors, colorBuffer, &colors, &colorsTriangles, ColorBytes},
      {SecondaryColors, secondaryColorBuffer, &secondaryColors, &secondaryTriangles, PositionBytes},
      {TextureCoordinates, textureCoordinateBuffer, &textureCoordinates, &textureTriangles,
       TextureBytesPerUnit * units},
  };
  for (const Item& item : items) {
    if ((flags & item.flag) == 0 || !*item.array) {
      continue;
    }
    // Never more than the array holds, whatever the filler claimed.
    const long long triangles = count < *item.allocated ? count : *item.allocated;
    ext.BindBuffer(GL_ARRAY_BUFFER, item.name);
    ext.BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(triangles * item.bytes), item.array->get(),
                   GL_DYNAMIC_DRAW);
    item.array->reset();
    *item.allocated = 0;
  }
  textureUnitsAllocated = textureCoordinates ? textureUnitsAllocated : 0;
}

void KVertexBuffer::Draw(int mask) {
  if (capacity == 0) {
    return;
  }
  KExtensions& ext = GetExtensions();
  const int use = mask & flags;
  const bool buffers = ext.HasBufferObjects();
  const GLsizei stride = units * 12;
  const int count = TriangleCount < 0 ? 0 : (TriangleCount > capacity ? capacity : TriangleCount);

  // Without buffer objects an attribute can only be drawn from an array
  // that exists.
  int draw = use;
  if (!buffers) {
    if (!positions) draw &= ~Positions;
    if (!normals) draw &= ~Normals;
    if (!colors) draw &= ~Colors;
    if (!secondaryColors) draw &= ~SecondaryColors;
    if (!textureCoordinates) draw &= ~TextureCoordinates;
  }

  if ((draw & Positions) != 0) glEnableClientState(GL_VERTEX_ARRAY);
  if ((draw & Normals) != 0) glEnableClientState(GL_NORMAL_ARRAY);
  if ((draw & Colors) != 0) glEnableClientState(GL_COLOR_ARRAY);
  if ((draw & SecondaryColors) != 0) glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
  if ((draw & TextureCoordinates) != 0) glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  if (buffers) {
    if ((draw & Positions) != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, positionBuffer);
      glVertexPointer(3, GL_FLOAT, 0, nullptr);
    }
    if ((draw & Normals) != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, normalBuffer);
      glNormalPointer(GL_FLOAT, 0, nullptr);
    }
    if ((draw & Colors) != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, colorBuffer);
      glColorPointer(4, GL_FLOAT, 0, nullptr);
    }
    if ((draw & SecondaryColors) != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, secondaryColorBuffer);
      ext.SecondaryColorPointer(3, GL_FLOAT, 0, nullptr);
    }
    if ((draw & TextureCoordinates) != 0) {
      for (int k = 0; k < units; ++k) {
        ext.ClientActiveTexture(TextureUnit(k));
        ext.ActiveTexture(TextureUnit(k));
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        ext.BindBuffer(GL_ARRAY_BUFFER, textureCoordinateBuffer);
        glTexCoordPointer(3, GL_FLOAT, stride, reinterpret_cast<const void*>(static_cast<std::size_t>(12 * k)));
      }
    }
    glDrawArrays(GL_TRIANGLES, 0, count * 3);
    ext.BindBuffer(GL_ARRAY_BUFFER, 0);
    if ((draw & Positions) != 0) glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if ((draw & Normals) != 0) glNormalPointer(GL_FLOAT, 0, nullptr);
    if ((draw & Colors) != 0) glColorPointer(4, GL_FLOAT, 0, nullptr);
    if ((draw & SecondaryColors) != 0) ext.SecondaryColorPointer(3, GL_FLOAT, 0, nullptr);
    if ((draw & TextureCoordinates) != 0) {
      for (int k = 0; k < units; ++k) {
        ext.ClientActiveTexture(TextureUnit(k));
        ext.ActiveTexture(TextureUnit(k));
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        ext.BindBuffer(GL_ARRAY_BUFFER, 0);
        glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
      }
    }
  } else {
    if ((draw & Positions) != 0) glVertexPointer(3, GL_FLOAT, 0, positions.get());
    if ((draw & Normals) != 0) glNormalPointer(GL_FLOAT, 0, normals.get());
    if ((draw & Colors) != 0) glColorPointer(4, GL_FLOAT, 0, colors.get());
    if ((draw & SecondaryColors) != 0) ext.SecondaryColorPointer(3, GL_FLOAT, 0, secondaryColors.get());
    // Without multitexture only unit 0 exists.
    const int drawnUnits = ext.HasMultitexture() ? units : 1;
    if ((draw & TextureCoordinates) != 0) {
      for (int k = 0; k < drawnUnits; ++k) {
        ext.ClientActiveTexture(TextureUnit(k));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(3, GL_FLOAT, stride, textureCoordinates.get() + 3 * k);
      }
    }
    glDrawArrays(GL_TRIANGLES, 0, count * 3);
    if ((draw & TextureCoordinates) != 0) {
      for (int k = 1; k < drawnUnits; ++k) {
        ext.ClientActiveTexture(TextureUnit(k));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    }
  }

  ext.ClientActiveTexture(GL_TEXTURE0);
  ext.ActiveTexture(GL_TEXTURE0);
  if ((draw & Positions) != 0) glDisableClientState(GL_VERTEX_ARRAY);
  if ((draw & Normals) != 0) glDisableClientState(GL_NORMAL_ARRAY);
  if ((draw & Colors) != 0) glDisableClientState(GL_COLOR_ARRAY);
  if ((draw & SecondaryColors) != 0) glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  if ((draw & TextureCoordinates) != 0) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void KVertexBuffer::FreeClientArrays() {
  positions.reset();
  normals.reset();
  colors.reset();
  secondaryColors.reset();
  textureCoordinates.reset();
  positionsTriangles = normalsTriangles = colorsTriangles = secondaryTriangles = textureTriangles = 0;
  textureUnitsAllocated = 0;
}
