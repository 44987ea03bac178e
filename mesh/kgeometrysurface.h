#pragma once

#include <vector>

#include "core/kface.h"
#include "mesh/kvertexbuffer.h"

class KGeometryResource;
class KMaterial;
class KTexture;
class KProjectionInfo;

// One surface of a mesh: the triangles that share one material, indexing the
// vertex array of the owning resource, with the parameters its creator copies
// into it.
//
// The render side is lazy: four vertex buffers, one per draw pass (fill,
// surface lines, cartoon outline, points), each rebuilt from the vertices and
// faces only when its build flag is set, uploaded once and drawn many times.
// Draw renders the surface with the scene material of its material id
// through the GLSL programs of kshaderprograms, or the fixed-function
// pipeline where the driver has no GLSL.
class KGeometrySurface {
 public:
  explicit KGeometrySurface(KGeometryResource* owner);
  ~KGeometrySurface();

  KGeometrySurface(const KGeometrySurface&) = delete;
  KGeometrySurface& operator=(const KGeometrySurface&) = delete;

  // Resizes the face array; new faces are default faces, existing faces keep
  // their values. False (and a log line) when the count cannot be held or
  // allocated, the faces unchanged.
  bool CreateFaces(int count);
  // Empties the face array and makes room for count faces, for a caller
  // that then appends each face whole (no default faces written first).
  // False (and the same log line) when the room cannot be had.
  bool ReserveFaces(int count);

  int GetFaceCount() const { return static_cast<int>(Faces.size()); }

  // Sets all four build flags: every buffer is rebuilt at the next draw.
  void Invalidate();
  // Draws the surface in the current GL context, between the view's
  // projection set-up and its end of frame. Only the half-FOV tangent of the
  // projection is read; the light count is the number of GL lights the draw
  // pass switched on; the wireframe flag draws plain lines instead of the
  // material. Nothing is drawn without a material.
  void Draw(const KProjectionInfo& projection, int lightCount, bool wireframe);
  void BuildFillBuffer();
  void BuildLinesBuffer();
  void BuildOutlineBuffer();
  void BuildPointsBuffer();

  // The shader programs of the run (built at the first draw).
  static void InitializeShaderPrograms();
  static GLuint BuildShaderProgram(const char* fragmentSource, const char* vertexSource,
                                   GLuint& fragmentShader, GLuint& vertexShader);
  // The luminance steps of the cartoon shading for a number of levels;
  // fewer than 2 levels count as 2.
  static void FillCartoonRamp(float ramp[64], int levels);
  // The run's phase of the distortion and the shaking, in degrees.
  static float GetPhase();

  KGeometryResource* Owner;
  // Render state.
  int LastShading = -1;                 // the shading the fill buffer was built for
  bool LastTextureCoordinates = false;  // and whether it holds texture coordinates
  bool FillFlag = true;
  bool LinesFlag = true;
  bool OutlineFlag = true;
  bool PointsFlag = true;
  KVertexBuffer FillBuffer;
  KVertexBuffer LinesBuffer;
  KVertexBuffer OutlineBuffer;
  KVertexBuffer PointsBuffer;
  float CartoonRamp[64] = {};
  std::vector<KFace> Faces;
  bool HasTextureCoordinates = false;
  int SmoothAngle = 30;    // degrees
  int DistortionType = 0;  // 0 none, 1 noise
  float DistortionRange = 0.0f;
  unsigned MaterialId = 0;

 private:
  KMaterial* GetMaterial() const;
  void DrawWireframe(const KMaterial& material);
  // The texture is the one of the texture fill (never null for it).
  void DrawFill(const KMaterial& material, KTexture* texture, int fill,
                const KProjectionInfo& projection, int lightCount);
  void DrawOutline(const KMaterial& material, const KProjectionInfo& projection);
  void DrawLines(const KMaterial& material, const KProjectionInfo& projection);
  void DrawPoints(const KMaterial& material, const KProjectionInfo& projection);
  void BindCartoonRamp(int levels);
};
