#include "mesh/kshaderprograms.h"

#include <cstdlib>
#include <ctime>
#include <iterator>

#include "core/klog.h"
#include "mesh/kextensions.h"

namespace {

struct ProgramSet {
  GLuint program = 0;
  GLuint fragment = 0;
  GLuint vertex = 0;
};

ProgramSet programs[KShaderPrograms::ProgramCount];
// The loop-free one-light builds of the lit fills; 0 where a program has
// none or it did not build.
ProgramSet oneLight[KShaderPrograms::ProgramCount];
// Whether the build of a program (of its one-light build) was made: each is
// made once, when it is first asked for.
bool programTried[KShaderPrograms::ProgramCount] = {};
bool oneLightTried[KShaderPrograms::ProgramCount] = {};
bool oneLightEnabled = true;
bool built = false;
bool shaders = false;

// Every vertex shader first moves its point by the noise distortion; a
// surface without it (range 0) skips the sines, which would add nothing.
#define OMBRISK_DISTORT                                              \
  "uniform float distortion;\n"                                      \
  "uniform float offset;\n"                                          \
  "vec4 distort(vec4 v) {\n"                                         \
  "  if (distortion == 0.0) return v;\n"                             \
  "  float s = v.x + v.y + v.z;\n"                                   \
  "  return vec4(v.x + distortion * sin(311.0 * offset * s),\n"      \
  "              v.y + distortion * sin(113.0 * offset * s),\n"      \
  "              v.z + distortion * sin(59.0 * offset * s), v.w);\n" \
  "}\n"

// The lights of the phong variants: diffuse and specular sums over the
// first NumberOfLights lights, one light at a time by "light". The loop's
// bound is no constant, so that the compiler keeps it a loop that runs to
// the count instead of unrolling it into eight guarded copies, all of which
// a software rasteriser runs whatever the count.
#define OMBRISK_LIGHT                                                                  \
  "uniform int NumberOfLights;\n"                                                      \
  "uniform float NormalFactor;\n"                                                      \
  "void light(vec4 position, vec4 color, vec3 N, vec3 P, inout vec4 diffuse,\n"        \
  "           inout vec4 specular) {\n"                                                \
  "  vec3 L;\n"                                                                        \
  "  if (position.w > 0.5) {\n"                                                        \
  "    L = normalize(position.xyz - P);\n"                                             \
  "  } else {\n"                                                                       \
  "    L = normalize(position.xyz);\n"                                                 \
  "  }\n"                                                                              \
  "  diffuse += max(0.0, dot(L, N)) * (gl_FrontMaterial.diffuse * color);\n"           \
  "  vec3 H = (L + vec3(0.0, 0.0, 1.0)) * 0.5;\n"                                      \
  "  float hn = dot(H, N);\n"                                                          \
  "  if (hn > 0.0) {\n"                                                                \
  "    specular += pow(hn, gl_FrontMaterial.shininess) * gl_FrontMaterial.specular;\n" \
  "  }\n"                                                                              \
  "}\n"

#define OMBRISK_LIGHTS                                                                \
  OMBRISK_LIGHT                                                                       \
  "void lights(vec3 N, vec3 P, out vec4 diffuse, out vec4 specular) {\n"              \
  "  diffuse = vec4(0.0, 0.0, 0.0, 1.0);\n"                                           \
  "  specular = vec4(0.0, 0.0, 0.0, 1.0);\n"                                          \
  "  int count = min(NumberOfLights, 8);\n"                                           \
  "  for (int i = 0; i < count; i++) {\n"                                             \
  "    light(gl_LightSource[i].position, gl_LightSource[i].diffuse, N, P, diffuse,\n" \
  "          specular);\n"                                                            \
  "  }\n"                                                                             \
  "}\n"

// The same sums for exactly one light, without a loop: the light of a scene
// without lights of its own, and of many scenes with theirs. A software
// rasteriser runs a loop's bookkeeping for every vertex, even for one turn,
// and that costs more than the light itself; the sums are the loop's, step
// for step.
#define OMBRISK_ONE_LIGHT                                                           \
  OMBRISK_LIGHT                                                                     \
  "void lights(vec3 N, vec3 P, out vec4 diffuse, out vec4 specular) {\n"            \
  "  diffuse = vec4(0.0, 0.0, 0.0, 1.0);\n"                                         \
  "  specular = vec4(0.0, 0.0, 0.0, 1.0);\n"                                        \
  "  light(gl_LightSource[0].position, gl_LightSource[0].diffuse, N, P, diffuse,\n" \
  "        specular);\n"                                                            \
  "}\n"

// The strips lie on their face: each corner of a strip takes the depth of
// the face's plane under it (or its own, where that is nearer), pulled
// toward the viewer by "depthbias", so that a line is never buried in its
// own face nor fights with it, however far the face and however steep; the
// plane is taken in normalised device coordinates, where a face's depth is
// linear across the screen in both projections. The strip's perpendicular
// is taken in pixel proportions (the aspect from the projection), so that a
// strip is as wide as its thickness in every direction.
const char* const LinesVertex = OMBRISK_DISTORT
    "uniform float pixelsize;\n"
    "uniform float perspective;\n"
    "uniform float doubleSided;\n"
    "uniform float thickness;\n"
    "uniform float frontside;\n"
    "uniform float shaking;\n"
    "uniform float depthbias;\n"
    "varying float normalZ;\n"
    "void main() {\n"
    "  gl_FrontColor = gl_FrontMaterial.diffuse;\n"
    "  normalZ = 1.0;\n"
    "  vec4 p1 = distort(gl_Vertex);\n"
    "  vec4 p2 = distort(vec4(gl_MultiTexCoord0.xyz, 1.0));\n"
    "  vec4 p3 = distort(vec4(gl_MultiTexCoord1.xyz, 1.0));\n"
    "  vec4 c1 = gl_ModelViewProjectionMatrix * p1;\n"
    "  vec4 c2 = gl_ModelViewProjectionMatrix * p2;\n"
    "  vec4 c3 = gl_ModelViewProjectionMatrix * p3;\n"
    "  vec3 strip = gl_MultiTexCoord2.xyz;\n"
    "  float k = strip.z;\n"
    "  float s = gl_Vertex.x + gl_Vertex.y + gl_Vertex.z;\n"
    "  p1.x += shaking * sin(k * offset * 314.0 * s);\n"
    "  p1.y += shaking * sin(k * offset * 142.0 * s);\n"
    "  p1.z += shaking * sin(k * offset * 57.0 * s);\n"
    "  vec4 q1 = gl_ModelViewProjectionMatrix * p1;\n"
    "  vec4 q2 = c2;\n"
    "  vec4 q3 = c3;\n"
    "  q1.xy /= q1.w;\n"
    "  q2.xy /= q2.w;\n"
    "  q3.xy /= q3.w;\n"
    "  if (doubleSided < 0.5) {\n"
    "    float A;\n"
    "    if (strip.y < 0.5) {\n"
    "      A = (q2.x - q1.x) * (q3.y - q1.y) - (q3.x - q1.x) * (q2.y - q1.y);\n"
    "    } else {\n"
    "      A = (q1.x - q2.x) * (q3.y - q2.y) - (q3.x - q2.x) * (q1.y - q2.y);\n"
    "    }\n"
    "    if (A < 0.0) {\n"
    "      normalZ = -1.0;\n"
    "    }\n"
    "  }\n"
    "  normalZ = normalZ * frontside;\n"
    "  vec4 position;\n"
    "  if (normalZ > 0.0) {\n"
    "    float aspect = gl_ProjectionMatrix[1][1] / gl_ProjectionMatrix[0][0];\n"
    "    vec3 d = vec3((q1.x - q2.x) * aspect, q1.y - q2.y, 0.0);\n"
    "    vec3 n = normalize(cross(d, vec3(0.0, 0.0, 1.0)));\n"
    "    vec4 E = gl_ModelViewMatrix * p1;\n"
    "    float f = perspective < 0.001 ? 1.0 : E.z * perspective;\n"
    "    E += vec4(n * pixelsize * thickness * strip.x * f, 0.0);\n"
    "    position = gl_ProjectionMatrix * E;\n"
    "  } else {\n"
    "    position = gl_ModelViewProjectionMatrix * p1;\n"
    "  }\n"
    "  if (position.w > 0.0) {\n"
    "    float z = position.z / position.w;\n"
    "    if (c1.w > 0.0 && c2.w > 0.0 && c3.w > 0.0) {\n"
    "      vec3 a = c1.xyz / c1.w;\n"
    "      vec3 u = c2.xyz / c2.w - a;\n"
    "      vec3 v = c3.xyz / c3.w - a;\n"
    "      float det = u.x * v.y - u.y * v.x;\n"
    "      if (abs(det) > 1e-12) {\n"
    "        vec2 r = position.xy / position.w - a.xy;\n"
    "        float bu = (r.x * v.y - r.y * v.x) / det;\n"
    "        float bv = (u.x * r.y - u.y * r.x) / det;\n"
    "        z = min(z, a.z + bu * u.z + bv * v.z);\n"
    "      }\n"
    "    }\n"
    "    z = max(z - depthbias, -1.0);\n"
    "    position.z = z * position.w;\n"
    "  }\n"
    "  gl_Position = position;\n"
    "}\n";

const char* const LinesFragment =
    "varying float normalZ;\n"
    "void main() {\n"
    "  if (normalZ < 0.0) {\n"
    "    discard;\n"
    "  }\n"
    "  gl_FragColor = gl_Color;\n"
    "}\n";

const char* const ColorFragment =
    "void main() {\n"
    "  gl_FragColor = gl_Color;\n"
    "}\n";

const char* const FillVertex = OMBRISK_DISTORT
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * distort(gl_Vertex);\n"
    "  gl_FrontColor = gl_FrontMaterial.diffuse;\n"
    "}\n";

#define OMBRISK_FILL_PHONG_MAIN                                           \
  "void main() {\n"                                                       \
  "  vec4 v = distort(gl_Vertex);\n"                                      \
  "  gl_Position = gl_ModelViewProjectionMatrix * v;\n"                   \
  "  vec3 N = normalize(gl_NormalMatrix * (gl_Normal * NormalFactor));\n" \
  "  vec3 P = vec3(gl_ModelViewMatrix * v);\n"                            \
  "  vec4 diffuse;\n"                                                     \
  "  vec4 specular;\n"                                                    \
  "  lights(N, P, diffuse, specular);\n"                                  \
  "  vec4 color = diffuse + specular + gl_FrontMaterial.emission +\n"     \
  "               gl_FrontMaterial.ambient * gl_FrontMaterial.diffuse;\n" \
  "  color.a = gl_FrontMaterial.diffuse.a;\n"                             \
  "  gl_FrontColor = color;\n"                                            \
  "}\n"

const char* const FillPhongVertex = OMBRISK_DISTORT OMBRISK_LIGHTS OMBRISK_FILL_PHONG_MAIN;
const char* const FillPhongVertexOneLight =
    OMBRISK_DISTORT OMBRISK_ONE_LIGHT OMBRISK_FILL_PHONG_MAIN;

const char* const TextureVertex = OMBRISK_DISTORT
    "void main() {\n"
    "  gl_Position = gl_ModelViewProjectionMatrix * distort(gl_Vertex);\n"
    "  gl_FrontColor = gl_FrontMaterial.diffuse;\n"
    "  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
    "}\n";

const char* const TextureFragment =
    "uniform sampler2D texSampler;\n"
    "void main() {\n"
    "  gl_FragColor = gl_Color * texture2D(texSampler, gl_TexCoord[0].st);\n"
    "}\n";

// The texture and cartoon variants pass the highlight on separately, to be
// added after texturing or quantised on its own.
#define OMBRISK_SPLIT_SPECULAR_BODY                                                  \
  "varying vec4 specularTerm;\n"                                                     \
  "void main() {\n"                                                                  \
  "  vec4 v = distort(gl_Vertex);\n"                                                 \
  "  gl_Position = gl_ModelViewProjectionMatrix * v;\n"                              \
  "  vec3 N = normalize(gl_NormalMatrix * (gl_Normal * NormalFactor));\n"            \
  "  vec3 P = vec3(gl_ModelViewMatrix * gl_Vertex);\n"                               \
  "  vec4 diffuse;\n"                                                                \
  "  vec4 specular;\n"                                                               \
  "  lights(N, P, diffuse, specular);\n"                                             \
  "  specularTerm = vec4(specular.rgb, 0.0);\n"                                      \
  "  vec4 color = diffuse + gl_FrontMaterial.emission + gl_FrontMaterial.ambient;\n" \
  "  color.a = gl_FrontMaterial.diffuse.a;\n"                                        \
  "  gl_FrontColor = color;\n"

#define OMBRISK_TEXTURE_PHONG_MAIN          \
  OMBRISK_SPLIT_SPECULAR_BODY               \
  "  gl_TexCoord[0] = gl_MultiTexCoord0;\n" \
  "}\n"

const char* const TexturePhongVertex = OMBRISK_DISTORT OMBRISK_LIGHTS OMBRISK_TEXTURE_PHONG_MAIN;
const char* const TexturePhongVertexOneLight =
    OMBRISK_DISTORT OMBRISK_ONE_LIGHT OMBRISK_TEXTURE_PHONG_MAIN;

const char* const TexturePhongFragment =
    "uniform sampler2D texSampler;\n"
    "varying vec4 specularTerm;\n"
    "void main() {\n"
    "  gl_FragColor = gl_Color * texture2D(texSampler, gl_TexCoord[0].st) + specularTerm;\n"
    "}\n";

#define OMBRISK_CARTOON_MAIN OMBRISK_SPLIT_SPECULAR_BODY "}\n"

const char* const CartoonVertex = OMBRISK_DISTORT OMBRISK_LIGHTS OMBRISK_CARTOON_MAIN;
const char* const CartoonVertexOneLight = OMBRISK_DISTORT OMBRISK_ONE_LIGHT OMBRISK_CARTOON_MAIN;

// The lit colour is quantised relative to the fill colour by the ramp, and
// the highlight the same way. A black channel has nothing to quantise.
const char* const CartoonFragment =
    "uniform sampler1D texSampler;\n"
    "uniform float colorr;\n"
    "uniform float colorg;\n"
    "uniform float colorb;\n"
    "varying vec4 specularTerm;\n"
    "float step1(float c, float b, float s) {\n"
    "  float lit = b > 0.0 ? texture1D(texSampler, c / b).r * b : 0.0;\n"
    "  return lit + texture1D(texSampler, s).r;\n"
    "}\n"
    "void main() {\n"
    "  gl_FragColor = vec4(step1(gl_Color.r, colorr, specularTerm.r),\n"
    "                      step1(gl_Color.g, colorg, specularTerm.g),\n"
    "                      step1(gl_Color.b, colorb, specularTerm.b), gl_Color.a);\n"
    "}\n";

const char* const PointsVertex = OMBRISK_DISTORT
    "uniform float pixelsize;\n"
    "uniform float perspective;\n"
    "uniform float pointsize;\n"
    "void main() {\n"
    "  gl_FrontColor = gl_FrontMaterial.diffuse;\n"
    "  vec4 E = gl_ModelViewMatrix * distort(gl_Vertex);\n"
    "  float f = perspective < 0.001 ? 1.0 : E.z * perspective;\n"
    "  E += vec4(gl_MultiTexCoord0.xyz * pixelsize * pointsize * f, 0.0);\n"
    "  gl_Position = gl_ProjectionMatrix * E;\n"
    "}\n";

struct Source {
  const char* label;
  const char* fragment;
  const char* vertex;
};

// The one-light builds: the same fragment shaders, the vertex shaders with
// the one-light sums.
const Source OneLightSources[] = {
    {"Fill phong shader", ColorFragment, FillPhongVertexOneLight},
    {"Texture phong shader", TexturePhongFragment, TexturePhongVertexOneLight},
    {"Cartoon shader", CartoonFragment, CartoonVertexOneLight},
};
const KShaderPrograms::Program OneLightPrograms[] = {
    KShaderPrograms::FillPhong, KShaderPrograms::TexturePhong, KShaderPrograms::Cartoon};

// The one-light source of a lit fill; null for the other programs.
const Source* OneLightSource(KShaderPrograms::Program program) {
  for (std::size_t k = 0; k < std::size(OneLightPrograms); ++k) {
    if (OneLightPrograms[k] == program) return &OneLightSources[k];
  }
  return nullptr;
}

const Source Sources[KShaderPrograms::ProgramCount] = {
    {"", LinesFragment, LinesVertex},
    {"Fill shader", ColorFragment, FillVertex},
    {"Fill phong shader", ColorFragment, FillPhongVertex},
    {"Texture shader", TextureFragment, TextureVertex},
    {"Texture phong shader", TexturePhongFragment, TexturePhongVertex},
    {"Cartoon shader", CartoonFragment, CartoonVertex},
    {"Points fill", ColorFragment, PointsVertex},
};

constexpr GLsizei InfoLogSize = 4096;

// The GL error after a step, logged with the step's message.
void CheckError(const char* step) {
  const GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    WriteErrorLog("%s : 0x%x", step, static_cast<unsigned>(error));
  }
}

// A shader's or program's info log, when the driver has one (a length of
// more than the terminator), under its heading; read is the driver's getter.
template <class Read>
void LogInfoText(GLint length, const char* heading, Read read) {
  if (length <= 1) return;
  char text[InfoLogSize] = {};
  GLsizei written = 0;
  read(InfoLogSize, &written, text);
  text[InfoLogSize - 1] = '\0';
  WriteErrorLog("%s", heading);
  // The driver's text is data, never a format.
  WriteErrorLog("%s", text);
}

// A shader compiled; only a failure reaches the log, with the driver's
// words.
GLuint CompileShader(KExtensions& ext, GLenum kind, const char* createStep, const char* source,
                     GLuint& out) {
  const GLuint shader = ext.CreateShader(kind);
  CheckError(createStep);
  out = shader;
  ext.ShaderSource(shader, 1, &source, nullptr);
  CheckError("glShaderSource()");
  ext.CompileShader(shader);
  CheckError("glCompileShader()");
  GLint status = 0;
  ext.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == 1) return shader;
  WriteErrorLog("KShaderPrograms::Build The %s shader did not compile",
                kind == GL_FRAGMENT_SHADER ? "fragment" : "vertex");
  GLint length = 0;
  ext.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  LogInfoText(length, "Compilation errors:", [&](GLsizei size, GLsizei* written, char* text) {
    ext.GetShaderInfoLog(shader, size, written, text);
  });
  return shader;
}

// A shader compiled without a word to the log unless it fails; 0 then.
GLuint CompileQuietly(KExtensions& ext, GLenum kind, const char* source, const char* label) {
  const GLuint shader = ext.CreateShader(kind);
  if (shader == 0) return 0;
  ext.ShaderSource(shader, 1, &source, nullptr);
  ext.CompileShader(shader);
  GLint status = 0;
  ext.GetShaderiv(shader, GL_COMPILE_STATUS, &status);
  if (status == 1) return shader;
  WriteErrorLog("KShaderPrograms::GetLit %s for one light did not compile", label);
  GLint length = 0;
  ext.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  LogInfoText(length, "Compilation errors:", [&](GLsizei size, GLsizei* written, char* text) {
    ext.GetShaderInfoLog(shader, size, written, text);
  });
  return 0;
}

// A one-light build: only its failure reaches the log, and a failed one is
// simply not used (the lit fill then draws with its program for any count).
ProgramSet BuildOneLight(const Source& source) {
  KExtensions& ext = GetExtensions();
  ProgramSet set;
  set.fragment = CompileQuietly(ext, GL_FRAGMENT_SHADER, source.fragment, source.label);
  set.vertex = CompileQuietly(ext, GL_VERTEX_SHADER, source.vertex, source.label);
  if (set.fragment == 0 || set.vertex == 0) return ProgramSet();
  const GLuint program = ext.CreateProgram();
  if (program == 0) return ProgramSet();
  ext.AttachShader(program, set.fragment);
  ext.AttachShader(program, set.vertex);
  ext.LinkProgram(program);
  GLint status = 0;
  ext.GetProgramiv(program, GL_LINK_STATUS, &status);
  if (status != 1) {
    WriteErrorLog("KShaderPrograms::GetLit %s for one light did not link", source.label);
    GLint length = 0;
    ext.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    LogInfoText(length, "Linking errors:", [&](GLsizei size, GLsizei* written, char* text) {
      ext.GetProgramInfoLog(program, size, written, text);
    });
    return ProgramSet();
  }
  set.program = program;
  return set;
}

}  // namespace

GLuint KShaderPrograms::Build(const char* fragmentSource, const char* vertexSource,
                              GLuint& fragmentShader, GLuint& vertexShader) {
  KExtensions& ext = GetExtensions();
  const GLuint fragment =
      CompileShader(ext, GL_FRAGMENT_SHADER, "glCreateShader(GL_FRAGMENT_SHADER)", fragmentSource,
                    fragmentShader);
  const GLuint vertex = CompileShader(ext, GL_VERTEX_SHADER, "glCreateShader(GL_VERTEX_SHADER)",
                                      vertexSource, vertexShader);
  const GLuint program = ext.CreateProgram();
  CheckError("glCreateProgram()");
  ext.AttachShader(program, fragment);
  CheckError("glAttachShader()");
  ext.AttachShader(program, vertex);
  CheckError("glAttachShader()");
  ext.LinkProgram(program);
  CheckError("glLinkProgram()");
  GLint status = 0;
  ext.GetProgramiv(program, GL_LINK_STATUS, &status);
  if (status == 1) return program;
  WriteErrorLog("KShaderPrograms::Build The program did not link");
  GLint length = 0;
  ext.GetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  LogInfoText(length, "Linking errors:", [&](GLsizei size, GLsizei* written, char* text) {
    ext.GetProgramInfoLog(program, size, written, text);
  });
  return program;
}

void KShaderPrograms::Initialize() {
  if (built) {
    return;
  }
  built = true;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // A start that draws says nothing here unless a program fails.
  shaders = GetExtensions().HasShaders();
  if (!shaders) {
    WriteErrorLog(
        "KShaderPrograms::Initialize The driver has no shaders: the views draw "
        "without them");
  }
}

bool KShaderPrograms::IsInitialized() { return built; }

// Each program is compiled and linked when a draw first asks for it, in the
// context current then (every view's, through the share group): a first
// frame waits only for the driver's work on the programs it draws with.
GLuint KShaderPrograms::Get(Program program) {
  if (program < 0 || program >= ProgramCount) return 0;
  if (built && shaders && !programTried[program]) {
    programTried[program] = true;
    ProgramSet& set = programs[program];
    set.program =
        Build(Sources[program].fragment, Sources[program].vertex, set.fragment, set.vertex);
    GLint linked = 0;
    if (set.program != 0) GetExtensions().GetProgramiv(set.program, GL_LINK_STATUS, &linked);
    if (linked != 1) {
      WriteErrorLog("KShaderPrograms::Get %s did not build",
                    program == Lines ? "The lines shader" : Sources[program].label);
    }
  }
  return programs[program].program;
}

GLuint KShaderPrograms::GetLit(Program program, int lightCount) {
  if (lightCount == 1 && oneLightEnabled && program >= 0 && program < ProgramCount) {
    const Source* source = OneLightSource(program);
    // Only a program that built has a one-light build beside it.
    if (source != nullptr && !oneLightTried[program] && built && shaders && Get(program) != 0) {
      oneLightTried[program] = true;
      oneLight[program] = BuildOneLight(*source);
    }
    if (oneLight[program].program != 0) return oneLight[program].program;
  }
  return Get(program);
}

const char* KShaderPrograms::GetLabel(Program program) {
  return program >= 0 && program < ProgramCount ? Sources[program].label : "";
}

void KShaderPrograms::SetOneLightBuildsForTesting(bool enabled) { oneLightEnabled = enabled; }

void KShaderPrograms::ForgetForTesting() {
  built = false;
  shaders = false;
  for (bool& tried : programTried) tried = false;
  for (bool& tried : oneLightTried) tried = false;
  for (ProgramSet& set : programs) {
    set = ProgramSet();
  }
  for (ProgramSet& set : oneLight) {
    set = ProgramSet();
  }
}
