/*
 * Holds one surface's faces and draws them with OpenGL over the vertex array of the owning
 * resource. Drawing goes through separate buffers for fill, lines, outline and points, each built
 * from the owner's vertices at the first draw that needs it and reused until Invalidate raises its
 * flag. Draw reads the material afresh from the scene, chooses the passes from it and runs them
 * with shader programs, or with the fixed-function pipeline where a program is not available. The
 * animation phase and the cartoon ramp texture are shared by all surfaces, and drawing needs a
 * current GL context.
 */
#include "mesh/kgeometrysurface.h"

#include <cstdlib>

#include "core/kbuildbudget.h"
#include "core/klog.h"
#include "core/kmemory.h"
#include "core/kprojectioninfo.h"
#include "mesh/kextensions.h"
#include "mesh/kgeometryresource.h"
#include "mesh/kmeshscene.h"
#include "mesh/kshaderprograms.h"
#include "mesh/ksurfacebufferbuilder.h"
#include "objects/kmaterial.h"
#include "objects/ktexture.h"

KGeometrySurface::KGeometrySurface(KGeometryResource* owner) : Owner(owner) {}

KGeometrySurface::~KGeometrySurface() = default;

namespace {

constexpr const char* CreateFacesMessage = "KGeometrySurface::CreateFaces Memory allocation error";

// Room for count faces; room for a large array is offered large pages before
// it is written.
void MakeFaceRoom(std::vector<KFace>& faces, std::size_t count) {
  // Both calls need the address of the new block, so they follow reserve. The advice covers the
  // whole capacity, the prefault only the faces asked for. A list that already has the room skips
  // all of this.
  if (count > faces.capacity()) {
    faces.reserve(count);
    AdviseLargePages(faces.data(), faces.capacity() * sizeof(KFace));
    PrefaultPages(faces.data(), count * sizeof(KFace));
  }
}

// The growth of the face list counts against the build budget in force (a
// load's or an import's), before the room is taken.
bool ChargeBuildBudget(std::size_t size, int count) {
  // Going from 100 faces to 250 charges 150; going down to 40 gives -60 and charges nothing. The
  // subtraction is done in 64 bits so that it cannot overflow.
  const std::int64_t growth = static_cast<std::int64_t>(count) - static_cast<std::int64_t>(size);
  return growth <= 0 || KBuildBudget::ChargeCurrent(0, growth);
}

}  // namespace

bool KGeometrySurface::CreateFaces(int count) {
  // The sign is tested before the cast, which would turn a negative count into a huge one. The
  // max_size test keeps the vector from being asked for a length it can never have.
  if (count < 0 || static_cast<size_t>(count) > Faces.max_size()) {
    WriteErrorLog("%s", CreateFacesMessage);
    return false;
  }
  if (!ChargeBuildBudget(Faces.size(), count)) return false;
  return AllocateOrLog(CreateFacesMessage, [&] {
    MakeFaceRoom(Faces, static_cast<size_t>(count));
    // Faces already in the list stay, up to count; only the added ones are new.
    Faces.resize(static_cast<size_t>(count));
  });
}

bool KGeometrySurface::ReserveFaces(int count) {
  if (count < 0 || static_cast<size_t>(count) > Faces.max_size()) {
    WriteErrorLog("%s", CreateFacesMessage);
    return false;
  }
  // The charge is made against the old size and before the list is emptied, so a refusal by the
  // budget leaves the faces as they were. If the allocation below fails instead, the list is
  // already empty.
  if (!ChargeBuildBudget(Faces.size(), count)) return false;
  Faces.clear();
  return AllocateOrLog(CreateFacesMessage,
                       [&] { MakeFaceRoom(Faces, static_cast<size_t>(count)); });
}

// --- Drawing -------------------------------------------------------------

namespace {

// One float for the whole run, shared by every surface: moves the
// distortion and the shaking from one draw to the next.
float phase = 0.0f;

// The cartoon ramp's texture name: generated once (in the views' share
// group), so that it never takes the name of a scene texture.
GLuint rampTexture = 0;

// The material's FillShader number is compared with these in Draw; a number that matches none of
// them draws no fill, though lines and points may still be drawn.
constexpr int FillNone = 0;
constexpr int FillSolid = 1;
constexpr int FillCartoon = 2;
constexpr int FillTexture = 3;

// Sets a uniform of the program in use; nothing without a program.
void SetUniform(GLuint program, const char* name, float value) {
  // A name the linked program does not use has location -1, which glUniform ignores, so a caller
  // may set a uniform that only some of the programs have.
  if (program != 0) {
    KExtensions& ext = GetExtensions();
    ext.Uniform1f(ext.GetUniformLocation(program, name), value);
  }
}

// GL rejects a float call on an integer uniform, so the type of the argument at the call matters:
// lightCount comes here, while 1.0f goes to the float overload.
void SetUniform(GLuint program, const char* name, int value) {
  if (program != 0) {
    KExtensions& ext = GetExtensions();
    ext.Uniform1i(ext.GetUniformLocation(program, name), value);
  }
}

GLuint UseProgram(KShaderPrograms::Program which) {
  // Program 0 selects the fixed-function pipeline, which then draws with the current colour and
  // lighting state. Uniforms apply to the program in use, so callers set them after this call.
  const GLuint program = KShaderPrograms::Get(which);
  GetExtensions().UseProgram(program);
  return program;
}

void Color(const KColor& c) { glColor4f(c.r, c.g, c.b, c.a); }

// The size of one pixel in normalised device coordinates.
float PixelSize() {
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Device coordinates run from -1 to 1, a span of 2 over the viewport's height: 800 pixels give
  // 0.0025. An empty viewport gives 0 instead of a division by zero.
  return viewport[3] > 0 ? 2.0f / static_cast<float>(viewport[3]) : 0.0f;
}

// How far the lines program pulls its strips toward the viewer, in
// normalised depth: a few steps of the depth buffer, and never less than
// the rounding of the program's own arithmetic.
float DepthBias() {
  GLint bits = 0;
  glGetIntegerv(GL_DEPTH_BITS, &bits);
  // The limit also keeps the shift below within the range of int.
  if (bits <= 0 || bits > 24) {
    bits = 24;
  }
  // The factor 2 is the span of normalised depth. With 16 bits this is 32 / 65536, about 0.00049;
  // with 24 bits it is about 1.9e-6, just under the floor, so 2e-6 is returned.
  const float steps = 16.0f * 2.0f / static_cast<float>(1 << bits);
  return steps > 2e-6f ? steps : 2e-6f;
}

// The distortion range the programs get: only the noise distortion has one.
float DistortionOf(const KGeometrySurface& surface) {
  return surface.DistortionType == 1 ? surface.DistortionRange : 0.0f;
}

const KPoint& VertexAt(const std::vector<KVertex>& vertices, int index) {
  // Stands in for a vertex whose index is out of range. It is static so that the returned
  // reference stays valid after the call.
  static const KPoint origin;
  if (index < 0 || static_cast<std::size_t>(index) >= vertices.size()) {
    return origin;
  }
  return vertices[static_cast<std::size_t>(index)].Position;
}

}  // namespace

// Only raises flags, so it needs no GL context; the cost falls on the next draw. Call it after
// changing this surface's faces or the owner's vertices. The vertices are shared, so moving one
// concerns every surface whose faces use it.
void KGeometrySurface::Invalidate() {
  FillFlag = true;
  LinesFlag = true;
  OutlineFlag = true;
  PointsFlag = true;
}

void KGeometrySurface::InitializeShaderPrograms() { KShaderPrograms::Initialize(); }

GLuint KGeometrySurface::BuildShaderProgram(const char* fragmentSource, const char* vertexSource,
                                            GLuint& fragmentShader, GLuint& vertexShader) {
  return KShaderPrograms::Build(fragmentSource, vertexSource, fragmentShader, vertexShader);
}

float KGeometrySurface::GetPhase() { return phase; }

void KGeometrySurface::FillCartoonRamp(float ramp[64], int levels) {
  // Fewer than two levels would divide by zero.
  const long long n = levels < 2 ? 2 : levels;
  for (int d = 0; d < 64; ++d) {
    // With 4 levels, entries 0 to 15 get step 0, 16 to 31 step 1, and so on; the steps become 0,
    // 85, 170 and 255, so the ramp runs from black to full white. The products are taken in 64
    // bits because levels may be any int.
    const long long k = n * d / 64;
    long long v = k * 255 / (n - 1);
    if (v > 255) {
      v = 255;
    }
    ramp[d] = static_cast<float>(v) / 255.0f;
  }
}

KMaterial* KGeometrySurface::GetMaterial() const {
  if (Owner == nullptr || Owner->Scene == nullptr) {
    return nullptr;
  }
  // Looked up by id at each call, so a replaced material takes effect at the next draw. Null makes
  // Draw leave the surface out.
  return Owner->Scene->GetMaterial(MaterialId);
}

void KGeometrySurface::BuildFillBuffer() {
  KMaterial* material = GetMaterial();
  if (material == nullptr || Owner == nullptr) {
    return;
  }
  const int shading = material->Parameters.Shading;
  // Only a surface with texture coordinates is ever drawn with its
  // texture; without them the fill needs none.
  const bool textureCoordinates = HasTextureCoordinates;
  // Shading belongs to the material and can change without a call to Invalidate, so the buffer is
  // also compared with the values it was last built for.
  if (!FillFlag && shading == LastShading && textureCoordinates == LastTextureCoordinates) {
    return;
  }
  FillFlag = false;
  LastShading = shading;
  LastTextureCoordinates = textureCoordinates;
  KSurfaceBufferBuilder::BuildFill(FillBuffer, Owner->Vertices, Faces, shading == 1,
                                   textureCoordinates);
}

void KGeometrySurface::BuildLinesBuffer() {
  if (!LinesFlag || Owner == nullptr) {
    return;
  }
  LinesFlag = false;
  // The random numbers are taken once per build, so redrawing keeps the same lines. A rebuild
  // continues the program-wide std::rand sequence and may give different ones.
  KSurfaceBufferBuilder::BuildLines(LinesBuffer, Owner->Vertices, Faces,
                                    [] { return std::rand(); });
}

void KGeometrySurface::BuildOutlineBuffer() {
  if (!OutlineFlag || Owner == nullptr) {
    return;
  }
  OutlineFlag = false;
  KSurfaceBufferBuilder::BuildOutline(OutlineBuffer, Owner->Vertices, Faces);
}

void KGeometrySurface::BuildPointsBuffer() {
  if (!PointsFlag || Owner == nullptr) {
    return;
  }
  PointsFlag = false;
  // Takes the owner's whole vertex array and not this surface's faces, so vertices used only by
  // other surfaces are passed in as well.
  KSurfaceBufferBuilder::BuildPoints(PointsBuffer, Owner->Vertices);
}

void KGeometrySurface::Draw(const KProjectionInfo& projection, int lightCount, bool wireframe) {
  KMaterial* material = GetMaterial();
  if (material == nullptr) {
    return;
  }
  InitializeShaderPrograms();
  const KMaterialParameters& p = material->Parameters;
  // Blending 1 adds the surface's light to what is behind it; any other value mixes the two by
  // alpha. This sets only the factors and does not switch blending on.
  glBlendFunc(GL_SRC_ALPHA, p.Blending == 1 ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
  const KColor specular = material->GetSpecularColor();
  const GLfloat specularColor[4] = {specular.r, specular.g, specular.b, specular.a};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specularColor);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, p.Shininess);

  // Wireframe returns before the phase is moved, so it does not advance the animation. It binds no
  // program of its own and relies on program 0 being in use, which is how the shaded path below
  // ends.
  if (wireframe) {
    DrawWireframe(*material);
    return;
  }

  KTexture* texture = nullptr;
  if (p.TextureId != 0 && Owner->Scene != nullptr) {
    texture = Owner->Scene->GetTexture(static_cast<unsigned>(p.TextureId));
  }
  int fill = FillNone;
  if (p.FillShader == FillTexture) {
    // A texture fill needs both the texture and coordinates for it; with either one absent the
    // surface falls back to a solid fill. DrawFill therefore gets a non-null texture whenever fill
    // is FillTexture.
    fill = texture != nullptr && HasTextureCoordinates ? FillTexture : FillSolid;
  } else if (p.FillShader == FillSolid || p.FillShader == FillCartoon) {
    fill = p.FillShader;
  }
  if (fill != FillNone) {
    DrawFill(*material, fill == FillTexture ? texture : nullptr, fill, projection, lightCount);
  }
  // Lines and then points follow the fill so that they blend over it.
  if (p.SurfaceLines) {
    DrawLines(*material, projection);
  }
  if (p.SurfacePoints) {
    DrawPoints(*material, projection);
  }
  GetExtensions().UseProgram(0);
  // The phase moves only after all passes, so fill, lines and points of one draw are distorted
  // alike and stay together. It moves once per surface drawn, not once per frame: three surfaces
  // advance it by 3.9. Past 360 the excess is kept, so 360.7 becomes 0.7.
  phase += 1.3f;
  if (phase > 360.0f) {
    phase -= 360.0f;
  }
}

void KGeometrySurface::DrawWireframe(const KMaterial& material) {
  glDisable(GL_LIGHTING);
  Color(material.GetFillColor());
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  const std::vector<KVertex>& vertices = Owner->Vertices;
  glBegin(GL_LINES);
  // Each face gives its three edges as separate point pairs, so an edge shared by two faces is
  // drawn twice. Positions are read straight from the owner, which shows moved vertices even
  // before Invalidate.
  for (const KFace& face : Faces) {
    const KPoint& a = VertexAt(vertices, face.a);
    const KPoint& b = VertexAt(vertices, face.b);
    const KPoint& c = VertexAt(vertices, face.c);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
    glVertex3f(b.x, b.y, b.z);
    glVertex3f(c.x, c.y, c.z);
    glVertex3f(c.x, c.y, c.z);
    glVertex3f(a.x, a.y, a.z);
  }
  glEnd();
}

void KGeometrySurface::BindCartoonRamp(int levels) {
  FillCartoonRamp(CartoonRamp, levels);
  // GL never generates the name 0, so it marks a texture not made yet. The name is generated here
  // because a context is current while drawing.
  if (rampTexture == 0) {
    glGenTextures(1, &rampTexture);
  }
  glEnable(GL_TEXTURE_1D);
  glBindTexture(GL_TEXTURE_1D, rampTexture);
  // The image is sent again at every bind because surfaces with different level counts share the
  // one texture.
  glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, 64, 0, GL_LUMINANCE, GL_FLOAT, CartoonRamp);
  // Nearest filtering keeps the steps hard-edged. The minifying filter must be set in any case:
  // its default expects mipmaps, and only level 0 is supplied.
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

void KGeometrySurface::DrawFill(const KMaterial& material, KTexture* texture, int fill,
                                const KProjectionInfo& projection, int lightCount) {
  const KMaterialParameters& p = material.Parameters;
  BuildFillBuffer();
  const float s = p.SelfIllumination;
  const KColor color = material.GetFillColor();
  // Textured fills glow evenly in all channels, the others in their own colour: self-illumination
  // 0.5 on (1, 0.4, 0) emits (0.5, 0.2, 0).
  if (fill == FillTexture) {
    const GLfloat emission[4] = {s, s, s, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  } else {
    const GLfloat emission[4] = {s * color.r, s * color.g, s * color.b, 0.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  }
  const float distortion = DistortionOf(*this);
  const bool lit = p.Shading == 1 || p.Shading == 2;
  // The texture fill draws the texels in white light with the fill's alpha.
  KColor shown = fill == FillTexture ? KColor(1.0f, 1.0f, 1.0f) : color;
  shown.a = color.a;

  int mask = KVertexBuffer::Positions;
  GLuint program = 0;
  if (fill == FillTexture) {
    glEnable(GL_TEXTURE_2D);
    texture->Upload();
    mask |= KVertexBuffer::TextureCoordinates;
  }

  // Without lighting no normals are needed, so a double-sided surface is drawn in one pass with
  // culling off. The lit branch needs a pass per side, since the normals must be reversed for the
  // back.
  if (!lit) {
    glDisable(GL_LIGHTING);
    if (p.DoubleSided) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
    }
    glFrontFace(GL_CCW);
    program = UseProgram(fill == FillTexture ? KShaderPrograms::Texture : KShaderPrograms::Fill);
    SetUniform(program, "distortion", distortion);
    SetUniform(program, "offset", phase);
    Color(shown);
    FillBuffer.Draw(mask);
  } else {
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    mask |= KVertexBuffer::Normals;
    KShaderPrograms::Program which = KShaderPrograms::FillPhong;
    if (fill == FillTexture) {
      which = KShaderPrograms::TexturePhong;
    } else if (fill == FillCartoon) {
      which = KShaderPrograms::Cartoon;
      // The ramp only means something to the cartoon program; the
      // fixed-function fallback would darken the fill with it.
      if (KShaderPrograms::Get(KShaderPrograms::Cartoon) != 0) {
        BindCartoonRamp(p.CartoonShaderLevels);
      }
    }
    // The program is chosen by the number of lights as well, so lightCount must match the lights
    // the caller has set up.
    program = KShaderPrograms::GetLit(which, lightCount);
    GetExtensions().UseProgram(program);
    SetUniform(program, "NumberOfLights", lightCount);
    SetUniform(program, "NormalFactor", 1.0f);
    SetUniform(program, "offset", phase);
    SetUniform(program, "distortion", distortion);
    if (fill == FillCartoon) {
      SetUniform(program, "colorr", color.r);
      SetUniform(program, "colorg", color.g);
      SetUniform(program, "colorb", color.b);
    }
    Color(shown);
    FillBuffer.Draw(mask);
    if (p.DoubleSided) {
      // The back faces, lit with reversed normals.
      glFrontFace(GL_CW);
      // With clockwise faces now counted as front, culling removes the side drawn in the first
      // pass and leaves the other. The winding is set back afterwards so that later drawing culls
      // as usual.
      SetUniform(program, "NormalFactor", -1.0f);
      Color(shown);
      FillBuffer.Draw(mask);
      glFrontFace(GL_CCW);
    }
    if (fill == FillCartoon) {
      glBindTexture(GL_TEXTURE_1D, 0);
      glDisable(GL_TEXTURE_1D);
    }
  }
  if (fill == FillTexture) {
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
  }
  // This stands after both branches, so an unlit cartoon surface gets its outline too, although it
  // has no ramp. A thickness of 0.01 or less means no outline.
  if (fill == FillCartoon && p.CartoonShaderLineThickness > 0.01f) {
    DrawOutline(material, projection);
  }
}

void KGeometrySurface::DrawOutline(const KMaterial& material, const KProjectionInfo& projection) {
  const KMaterialParameters& p = material.Parameters;
  BuildOutlineBuffer();
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  const GLuint program = UseProgram(KShaderPrograms::Lines);
  // DrawLines uses the same program, and a program keeps its uniform values between uses. Each of
  // the two methods therefore sets the full list, including the zeros; leaving one out would let
  // the other's last value through.
  SetUniform(program, "doubleSided", 0.0f);
  SetUniform(program, "frontside", -1.0f);
  SetUniform(program, "pixelsize", PixelSize());
  SetUniform(program, "perspective", projection.HalfFovTangent);
  SetUniform(program, "thickness", p.CartoonShaderLineThickness);
  SetUniform(program, "shaking", 0.0f);
  SetUniform(program, "depthbias", DepthBias());
  SetUniform(program, "offset", phase);
  SetUniform(program, "distortion", DistortionOf(*this));
  Color(material.GetCartoonShaderLineColor());
  OutlineBuffer.Draw(KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates);
}

void KGeometrySurface::DrawLines(const KMaterial& material, const KProjectionInfo& projection) {
  const KMaterialParameters& p = material.Parameters;
  BuildLinesBuffer();
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  const GLuint program = UseProgram(KShaderPrograms::Lines);
  SetUniform(program, "doubleSided", p.DoubleSided ? 1.0f : 0.0f);
  SetUniform(program, "frontside", 1.0f);
  SetUniform(program, "offset", phase);
  SetUniform(program, "pixelsize", PixelSize());
  SetUniform(program, "perspective", projection.HalfFovTangent);
  SetUniform(program, "thickness", p.LinesThickness);
  // A range of 0 holds the lines still, so the material's range counts only while ShakingLines is
  // on.
  SetUniform(program, "shaking", p.ShakingLines ? p.LinesMaxRange : 0.0f);
  SetUniform(program, "depthbias", DepthBias());
  // The same distortion and phase as in the fill keep the lines on the distorted surface.
  SetUniform(program, "distortion", DistortionOf(*this));
  Color(material.GetLinesColor());
  LinesBuffer.Draw(KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates);
}

void KGeometrySurface::DrawPoints(const KMaterial& material, const KProjectionInfo& projection) {
  const KMaterialParameters& p = material.Parameters;
  BuildPointsBuffer();
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  const GLuint program = UseProgram(KShaderPrograms::Points);
  SetUniform(program, "pixelsize", PixelSize());
  SetUniform(program, "perspective", projection.HalfFovTangent);
  SetUniform(program, "pointsize", p.PointsSize);
  // Distortion and phase again match the fill, so the points move with the surface they mark.
  SetUniform(program, "distortion", DistortionOf(*this));
  SetUniform(program, "offset", phase);
  Color(material.GetPointsColor());
  PointsBuffer.Draw(KVertexBuffer::Positions | KVertexBuffer::TextureCoordinates);
}
