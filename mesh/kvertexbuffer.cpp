/*
 * Keeps per-triangle vertex attributes in client arrays, hands them to GL buffer objects and draws
 * them through the fixed-function pointer calls. Create sizes the arrays, the caller fills them
 * and sets the counts, Upload copies them out and gives them back, and Draw renders up to the
 * capacity. Where buffer objects are missing, Upload keeps the arrays and Draw reads them
 * directly. Buffers built as pooled pass their float arrays through one file-wide pool, so a later
 * build can reuse memory that has already been paged in.
 */
#include "mesh/kvertexbuffer.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "core/kmemory.h"
#include "mesh/kextensions.h"

namespace {

// Bytes of one triangle of each attribute.
constexpr long long PositionBytes = 36;
// Three vertices of four floats: 3 * 4 * 4 = 48 bytes, against 3 * 3 * 4 = 36 for attributes with
// three floats.
constexpr long long ColorBytes = 48;
constexpr long long TextureBytesPerUnit = 36;

// GL numbers its texture unit constants consecutively, so unit k is a plain offset from the first.
GLenum TextureUnit(int k) { return static_cast<GLenum>(GL_TEXTURE0 + k); }

// The arrays given back, for the next builds. Bounded, so that one huge
// mesh does not keep its scratch memory for the rest of the run beyond
// what the pool may hold; the smallest go first, the large ones being the
// costly ones to fault in again.
struct PooledArray {
  std::unique_ptr<float[]> data;
  // Allocated size, which may exceed what the last user asked for; the pool's byte count relies on
  // it.
  std::size_t floats = 0;
};
// Both limits apply together: at most ten arrays, and at most 256 << 20 = 268435456 bytes over all
// of them.
constexpr std::size_t PoolArrays = 10;
constexpr std::size_t PoolBytes = std::size_t{256} << 20;
// Never destroyed: a buffer that outlives the statics at exit still gives
// its arrays back.
std::vector<PooledArray>& Pool() {
  static auto* pool = new std::vector<PooledArray>();
  return *pool;
}
// Sum of floats * sizeof(float) over the arrays now in the pool; every insertion and removal must
// adjust it. Neither it nor the pool is locked, so pooled buffers must not be built, uploaded or
// destroyed concurrently.
std::size_t pooledBytes = 0;

// The smallest pooled array of at least the floats, taken out of the pool;
// empty when none is large enough.
PooledArray TakeFromPool(std::size_t floats) {
  std::vector<PooledArray>& pool = Pool();
  std::size_t best = pool.size();
  for (std::size_t i = 0; i < pool.size(); ++i) {
    // Best fit: with 900, 9000 and 3000 floats pooled, a request for 2000 takes the 3000 and
    // leaves the 9000 for a bigger mesh. On equal sizes the earlier entry wins.
    if (pool[i].floats >= floats && (best == pool.size() || pool[i].floats < pool[best].floats)) {
      best = i;
    }
  }
  if (best == pool.size()) {
    return {};
  }
  PooledArray taken = std::move(pool[best]);
  pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(best));
  pooledBytes -= taken.floats * sizeof(float);
  return taken;
}

// The pool must not be empty, as the result of min_element is dereferenced. The bytes are
// subtracted first because erase invalidates the iterator.
void DropSmallest() {
  std::vector<PooledArray>& pool = Pool();
  const auto smallest = std::min_element(
      pool.begin(), pool.end(),
      [](const PooledArray& a, const PooledArray& b) { return a.floats < b.floats; });
  pooledBytes -= smallest->floats * sizeof(float);
  pool.erase(smallest);
}

}  // namespace

KVertexBuffer::KVertexBuffer(bool pooled) : pooled_(pooled) {}

KVertexBuffer::~KVertexBuffer() {
  // Comes before the early return, so client arrays are released whether or not buffer objects
  // exist.
  FreeClientArrays();
  KExtensions& ext = GetExtensions();
  if (!ext.HasBufferObjects()) {
    return;
  }
  for (GLuint* name : {&positionBuffer_, &normalBuffer_, &colorBuffer_, &secondaryColorBuffer_,
                       &textureCoordinateBuffer_, &indexBuffer_}) {
    if (*name != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, *name);
      ext.DeleteBuffers(1, name, pooled_);
      *name = 0;
    }
  }
}

void KVertexBuffer::GiveBack(Array& array) const {
  if (!array.data) {
    return;
  }
  if (!pooled_) {
    array = Array();
    return;
  }
  const std::size_t bytes = array.floats * sizeof(float);
  std::vector<PooledArray>& pool = Pool();
  // An array over the byte limit by itself is not pooled: since the smallest go first, it would
  // push out all the others and then be dropped too.
  if (bytes <= PoolBytes) {
    // No room to remember it: it is simply freed.
    if (TryAllocate([&] { pool.push_back(PooledArray{std::move(array.data), array.floats}); }))
      pooledBytes += bytes;
    // May drop the array just added if it is the smallest. The loop ends at the latest with an
    // empty pool, whose byte count is zero.
    while (pooledBytes > PoolBytes || pool.size() > PoolArrays) {
      DropSmallest();
    }
  }
  array.data.reset();
  array.floats = 0;
  array.triangles = 0;
}

std::size_t KVertexBuffer::GetPooledArrays() { return Pool().size(); }

std::size_t KVertexBuffer::GetPooledBytes() { return pooledBytes; }

void KVertexBuffer::ReleasePool() {
  // Frees idle arrays only; those held by a buffer stay valid and can still enter the pool later.
  Pool().clear();
  pooledBytes = 0;
}

bool KVertexBuffer::Prepare(Array& array, long long floatsPerTriangle, GLuint& name) {
  const std::size_t floats =
      static_cast<std::size_t>(capacity_) * static_cast<std::size_t>(floatsPerTriangle);
  // An array already large enough is kept, so a rebuild at the same or a smaller capacity
  // allocates nothing. For 1000 triangles of positions the need is 1000 * 9 = 9000 floats.
  if (!array.data || array.floats < floats) {
    GiveBack(array);
    PooledArray taken = pooled_ ? TakeFromPool(floats) : PooledArray();
    if (!taken.data) {
      taken.data = MakeArrayOrNull<float>(floats);
      taken.floats = floats;
      if (!taken.data) {
        return false;
      }
      // Fresh memory: the pages a filler writes are faulted in as large
      // ones, a few hundred times fewer steps.
      AdviseLargePages(taken.data.get(), floats * sizeof(float));
    }
    array.data = std::move(taken.data);
    // The real size, not the requested one, so that the pool's count stays right when the array
    // goes back.
    array.floats = taken.floats;
  }
  // The limit Upload applies, which follows the capacity even when the array has room for more.
  array.triangles = capacity_;
  KExtensions& ext = GetExtensions();
  // The name is made once and kept across rebuilds; each upload replaces its contents.
  if (name == 0 && ext.HasBufferObjects()) {
    ext.GenBuffers(1, &name, pooled_);
  }
  return true;
}

bool KVertexBuffer::Create(int newFlags, int newCapacity, int newUnits) {
  if (newUnits < 1) {
    newUnits = 1;
  } else if (newUnits > 3) {
    newUnits = 3;
  }
  // Checked before any member changes, so a negative capacity leaves the buffer as it was.
  if (newCapacity < 0) {
    return false;
  }
  units_ = newUnits;
  flags_ = newFlags;
  capacity_ = newCapacity;
  // The index array and the vertex count are the filler's to make again;
  // what was uploaded last stays drawable until the next upload.
  indices_.reset();
  VertexCount = -1;
  // An attribute the new flags leave out keeps no client array.
  const std::pair<int, Array*> attributes[] = {{Positions, &positions_},
                                               {Normals, &normals_},
                                               {Colors, &colors_},
                                               {SecondaryColors, &secondaryColors_},
                                               {TextureCoordinates, &textureCoordinates_}};
  for (const auto& [flag, array] : attributes) {
    if ((flags_ & flag) == 0) GiveBack(*array);
  }
  if (capacity_ == 0) {
    return true;
  }
  // A failure here or below leaves the new flags and capacity in place and the arrays prepared so
  // far allocated; the failing attribute has no array, and Upload skips it.
  if ((flags_ & Positions) != 0 && !Prepare(positions_, 9, positionBuffer_)) {
    return false;
  }
  if ((flags_ & Normals) != 0 && !Prepare(normals_, 9, normalBuffer_)) {
    return false;
  }
  if ((flags_ & Colors) != 0 && !Prepare(colors_, 12, colorBuffer_)) {
    return false;
  }
  // Secondary colours are three floats a vertex but get the room of four.
  if ((flags_ & SecondaryColors) != 0 && !Prepare(secondaryColors_, 12, secondaryColorBuffer_)) {
    return false;
  }
  // Each unit takes three floats a vertex, interleaved by vertex: two units need 18 floats a
  // triangle.
  if ((flags_ & TextureCoordinates) != 0 &&
      !Prepare(textureCoordinates_, 9LL * units_, textureCoordinateBuffer_)) {
    return false;
  }
  return true;
}

// Call after Create, which sets the capacity used here and discards earlier indices. Sharing takes
// effect at Upload, and only if VertexCount has been set to zero or more.
bool KVertexBuffer::CreateIndices() {
  indices_ = MakeArrayOrNull<GLuint>(static_cast<std::size_t>(capacity_) * 3);
  if (!indices_ && capacity_ > 0) {
    return false;
  }
  AdviseLargePages(indices_.get(), static_cast<std::size_t>(capacity_) * 3 * sizeof(GLuint));
  KExtensions& ext = GetExtensions();
  if (indexBuffer_ == 0 && ext.HasBufferObjects()) {
    ext.GenBuffers(1, &indexBuffer_, pooled_);
  }
  return true;
}

// Returns to unshared vertices, three consecutive ones for each triangle, from the next Upload on.
void KVertexBuffer::DropIndices() {
  indices_.reset();
  VertexCount = -1;
}

void KVertexBuffer::Upload() {
  KExtensions& ext = GetExtensions();
  // Decided here and not in Create, so that Draw keeps matching the buffers uploaded last. With
  // buffer objects the indices are freed below, so every further Upload of shared vertices needs
  // CreateIndices again.
  indexed_ = indices_ != nullptr && VertexCount >= 0;
  if (capacity_ == 0 || !ext.HasBufferObjects()) {
    return;
  }
  const long long count = TriangleCount < 0 ? 0 : TriangleCount;
  // Shared vertices: the distinct ones only, and never more than the
  // arrays hold.
  const long long vertexCount =
      indexed_ ? std::min<long long>(VertexCount, 3LL * capacity_) : 3 * count;
  struct Item {
    int flag;
    GLuint name;
    Array* array;
    long long bytes;
  };
  // Secondary colours are sized like positions: three packed floats, as Draw declares them,
  // whatever spare room the array has.
  const Item items[] = {
      {Positions, positionBuffer_, &positions_, PositionBytes},
      {Normals, normalBuffer_, &normals_, PositionBytes},
      {Colors, colorBuffer_, &colors_, ColorBytes},
      {SecondaryColors, secondaryColorBuffer_, &secondaryColors_, PositionBytes},
      {TextureCoordinates, textureCoordinateBuffer_, &textureCoordinates_,
       TextureBytesPerUnit * units_},
  };
  for (const Item& item : items) {
    if ((flags_ & item.flag) == 0 || !item.array->data) {
      continue;
    }
    // Never more than the array was prepared for, whatever the filler
    // claimed; the bytes of a triangle are those of three vertices.
    const long long vertices = std::min(vertexCount, 3 * item.array->triangles);
    ext.BindBuffer(GL_ARRAY_BUFFER, item.name);
    // Ten unshared triangles of positions give 30 * 36 / 3 = 360 bytes; the same ten sharing 12
    // vertices give 144.
    ext.BufferData(GL_ARRAY_BUFFER, static_cast<std::ptrdiff_t>(vertices * item.bytes / 3),
                   item.array->data.get(), GL_DYNAMIC_DRAW);
    GiveBack(*item.array);
  }
  if (indexed_) {
    const long long triangles = std::min<long long>(count, capacity_);
    ext.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    ext.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                   static_cast<std::ptrdiff_t>(triangles * 3 * sizeof(GLuint)), indices_.get(),
                   GL_DYNAMIC_DRAW);
    // While an index buffer is bound, glDrawElements takes its pointer as an offset, so the
    // binding is not left for other drawing code.
    ext.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    indices_.reset();
  }
}

void KVertexBuffer::Draw(int mask) {
  if (capacity_ == 0) {
    return;
  }
  KExtensions& ext = GetExtensions();
  const int use = mask & flags_;
  const bool buffers = ext.HasBufferObjects();
  // Bytes from one vertex's texture coordinates to the next across all units: with two units the
  // stride is 24 and unit 1 starts at byte 12.
  const GLsizei stride = units_ * 12;
  const int count = TriangleCount < 0 ? 0 : (TriangleCount > capacity_ ? capacity_ : TriangleCount);

  // Shared vertices need their indices, in a buffer or a client array.
  if (indexed_ && (buffers ? indexBuffer_ == 0 : !indices_)) {
    return;
  }
  // Without buffer objects an attribute can only be drawn from an array
  // that exists.
  int draw = use;
  if (!buffers) {
    if (!positions_.data) draw &= ~Positions;
    if (!normals_.data) draw &= ~Normals;
    if (!colors_.data) draw &= ~Colors;
    if (!secondaryColors_.data) draw &= ~SecondaryColors;
    if (!textureCoordinates_.data) draw &= ~TextureCoordinates;
  }

  if ((draw & Positions) != 0) glEnableClientState(GL_VERTEX_ARRAY);
  if ((draw & Normals) != 0) glEnableClientState(GL_NORMAL_ARRAY);
  if ((draw & Colors) != 0) glEnableClientState(GL_COLOR_ARRAY);
  if ((draw & SecondaryColors) != 0) glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
  if ((draw & TextureCoordinates) != 0) glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  if (buffers) {
    if ((draw & Positions) != 0) {
      // The pointer call records the buffer bound at that moment, so each bind must precede its
      // pointer; null then means offset zero.
      ext.BindBuffer(GL_ARRAY_BUFFER, positionBuffer_);
      glVertexPointer(3, GL_FLOAT, 0, nullptr);
    }
    if ((draw & Normals) != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, normalBuffer_);
      glNormalPointer(GL_FLOAT, 0, nullptr);
    }
    if ((draw & Colors) != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, colorBuffer_);
      glColorPointer(4, GL_FLOAT, 0, nullptr);
    }
    if ((draw & SecondaryColors) != 0) {
      ext.BindBuffer(GL_ARRAY_BUFFER, secondaryColorBuffer_);
      ext.SecondaryColorPointer(3, GL_FLOAT, 0, nullptr);
    }
    if ((draw & TextureCoordinates) != 0) {
      for (int k = 0; k < units_; ++k) {
        // The coordinate array's enable and pointer belong to the client-active unit, while
        // GL_TEXTURE_2D belongs to the active one, so both are switched first.
        ext.ClientActiveTexture(TextureUnit(k));
        ext.ActiveTexture(TextureUnit(k));
        glEnable(GL_TEXTURE_2D);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        ext.BindBuffer(GL_ARRAY_BUFFER, textureCoordinateBuffer_);
        glTexCoordPointer(3, GL_FLOAT, stride,
                          reinterpret_cast<const void*>(static_cast<std::size_t>(12 * k)));
      }
    }
    if (indexed_) {
      ext.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
      glDrawElements(GL_TRIANGLES, count * 3, GL_UNSIGNED_INT, nullptr);
      ext.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    } else {
      glDrawArrays(GL_TRIANGLES, 0, count * 3);
    }
    ext.BindBuffer(GL_ARRAY_BUFFER, 0);
    // With no buffer bound, null pointers detach the GL arrays from this object's buffers.
    if ((draw & Positions) != 0) glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if ((draw & Normals) != 0) glNormalPointer(GL_FLOAT, 0, nullptr);
    if ((draw & Colors) != 0) glColorPointer(4, GL_FLOAT, 0, nullptr);
    if ((draw & SecondaryColors) != 0) ext.SecondaryColorPointer(3, GL_FLOAT, 0, nullptr);
    if ((draw & TextureCoordinates) != 0) {
      for (int k = 0; k < units_; ++k) {
        ext.ClientActiveTexture(TextureUnit(k));
        ext.ActiveTexture(TextureUnit(k));
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        ext.BindBuffer(GL_ARRAY_BUFFER, 0);
        glTexCoordPointer(3, GL_FLOAT, 0, nullptr);
      }
    }
  } else {
    if ((draw & Positions) != 0) glVertexPointer(3, GL_FLOAT, 0, positions_.data.get());
    if ((draw & Normals) != 0) glNormalPointer(GL_FLOAT, 0, normals_.data.get());
    if ((draw & Colors) != 0) glColorPointer(4, GL_FLOAT, 0, colors_.data.get());
    if ((draw & SecondaryColors) != 0)
      ext.SecondaryColorPointer(3, GL_FLOAT, 0, secondaryColors_.data.get());
    // Without multitexture only unit 0 exists.
    const int drawnUnits = ext.HasMultitexture() ? units_ : 1;
    if ((draw & TextureCoordinates) != 0) {
      for (int k = 0; k < drawnUnits; ++k) {
        ext.ClientActiveTexture(TextureUnit(k));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        // The same interleaving as in the buffered path, but the offset counts floats: 3 * k here
        // equals 12 * k bytes there.
        glTexCoordPointer(3, GL_FLOAT, stride, textureCoordinates_.data.get() + 3 * k);
      }
    }
    if (indexed_) {
      glDrawElements(GL_TRIANGLES, count * 3, GL_UNSIGNED_INT, indices_.get());
    } else {
      glDrawArrays(GL_TRIANGLES, 0, count * 3);
    }
    if ((draw & TextureCoordinates) != 0) {
      // Starts at unit 1; unit 0 is switched off at the end, once it is client-active again.
      for (int k = 1; k < drawnUnits; ++k) {
        ext.ClientActiveTexture(TextureUnit(k));
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      }
    }
  }

  // Must precede the last disable, which acts on the client-active unit, and leaves later drawing
  // code on unit 0.
  ext.ClientActiveTexture(GL_TEXTURE0);
  ext.ActiveTexture(GL_TEXTURE0);
  if ((draw & Positions) != 0) glDisableClientState(GL_VERTEX_ARRAY);
  if ((draw & Normals) != 0) glDisableClientState(GL_NORMAL_ARRAY);
  if ((draw & Colors) != 0) glDisableClientState(GL_COLOR_ARRAY);
  if ((draw & SecondaryColors) != 0) glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  if ((draw & TextureCoordinates) != 0) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

// Releases client memory only: GL names, flags and capacity stay, so uploaded buffers can still be
// drawn.
void KVertexBuffer::FreeClientArrays() {
  for (Array* array : {&positions_, &normals_, &colors_, &secondaryColors_, &textureCoordinates_}) {
    GiveBack(*array);
  }
  indices_.reset();
}
