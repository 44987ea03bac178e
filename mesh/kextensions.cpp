/*
 * Finds the newer OpenGL functions at run time and passes calls on to those it found.
 * GetExtensions returns one shared object and calls Load on each access; Load reads the version
 * and extension texts of the current context and asks the installed resolver only for names they
 * promise. The results are plain function pointers, which the Has methods test in groups and the
 * wrappers one by one. GenBuffers and DeleteBuffers also share a queue of freed buffer names.
 * SetProcResolver has to run before Load can fetch anything.
 */
#include "mesh/kextensions.h"

#include <cstdlib>
#include <cstring>

namespace {

KExtensions::ProcResolver resolver = nullptr;

template <typename F>
void Fetch(F& target, const char* name) {
  target = reinterpret_cast<F>(resolver(name));
}

}  // namespace

// "2.1.2 Vendor" gives 21: the major part stops at the first point and the minor part at the
// second.
int ParseGLVersion(const char* versionText) {
  if (versionText == nullptr) {
    return 0;
  }
  // "major.minor[.release][ vendor text]"; an OpenGL ES string has a prefix
  // and gives 0 here, since ES contexts carry no fixed-function pipeline.
  const char* p = versionText;
  // strtol would accept leading spaces and a sign, so the first character is checked by hand.
  if (*p < '0' || *p > '9') {
    return 0;
  }
  long major = std::strtol(p, const_cast<char**>(&p), 10);
  if (*p != '.') {
    return 0;
  }
  ++p;
  if (*p < '0' || *p > '9') {
    return 0;
  }
  long minor = std::strtol(p, nullptr, 10);
  // A minor of two digits would collide with the next major: 1.10 would give 20, the same as 2.0.
  if (major < 0 || major > 99 || minor < 0 || minor > 9) {
    return 0;
  }
  return static_cast<int>(major * 10 + minor);
}

bool HasGLExtension(const char* extensionList, const char* name) {
  if (extensionList == nullptr || name == nullptr || *name == '\0') {
    return false;
  }
  const std::size_t length = std::strlen(name);
  const char* p = extensionList;
  // strstr also hits parts of longer names: "GL_EXT_texture" is found in "GL_EXT_texture3D", but
  // the 3 behind it fails the endsWord test.
  while ((p = std::strstr(p, name)) != nullptr) {
    const bool startsWord = p == extensionList || p[-1] == ' ';
    const bool endsWord = p[length] == ' ' || p[length] == '\0';
    if (startsWord && endsWord) {
      return true;
    }
    p += length;
  }
  return false;
}

KExtensions::KExtensions() = default;

// Only forgets the names and calls no GL, since the shared object is destroyed at program exit,
// when no context need be current.
KExtensions::~KExtensions() { ClearBufferNames(); }

void KExtensions::SetProcResolver(ProcResolver r) { resolver = r; }

void KExtensions::Load() {
  if (loaded_ || resolver == nullptr) {
    return;
  }
  // Without a current context glGetString answers null: nothing is fetched
  // and nothing is decided yet.
  const int version = ParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  if (version == 0) {
    return;
  }
  // A core profile answers null here; HasGLExtension then says false and the version alone
  // decides.
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  // Set before the fetching, so an entry point the resolver cannot find stays null for the run and
  // is not asked for again.
  loaded_ = true;

  // All four come from one family, and the ARB names win even on a newer version that lists the
  // extension.
  if (HasGLExtension(extensions, "GL_ARB_vertex_buffer_object")) {
    Fetch(genBuffers_, "glGenBuffersARB");
    Fetch(bindBuffer_, "glBindBufferARB");
    Fetch(bufferData_, "glBufferDataARB");
    Fetch(deleteBuffers_, "glDeleteBuffersARB");
  } else if (version >= 15) {
    Fetch(genBuffers_, "glGenBuffers");
    Fetch(bindBuffer_, "glBindBuffer");
    Fetch(bufferData_, "glBufferData");
    Fetch(deleteBuffers_, "glDeleteBuffers");
  }
  if (version >= 12) {
    Fetch(texImage3D_, "glTexImage3D");
    Fetch(texSubImage3D_, "glTexSubImage3D");
  } else if (HasGLExtension(extensions, "GL_EXT_texture3D")) {
    Fetch(texImage3D_, "glTexImage3DEXT");
    Fetch(texSubImage3D_, "glTexSubImage3DEXT");
  }
  // No extension is tried as a substitute: below 2.0 these stay null and HasShaders is false.
  if (version >= 20) {
    Fetch(createShader_, "glCreateShader");
    Fetch(shaderSource_, "glShaderSource");
    Fetch(compileShader_, "glCompileShader");
    Fetch(deleteShader_, "glDeleteShader");
    Fetch(createProgram_, "glCreateProgram");
    Fetch(attachShader_, "glAttachShader");
    Fetch(detachShader_, "glDetachShader");
    Fetch(deleteProgram_, "glDeleteProgram");
    Fetch(linkProgram_, "glLinkProgram");
    Fetch(useProgram_, "glUseProgram");
    Fetch(getUniformLocation_, "glGetUniformLocation");
    Fetch(uniform1f_, "glUniform1f");
    Fetch(uniform1i_, "glUniform1i");
    Fetch(uniform3f_, "glUniform3f");
    Fetch(getShaderiv_, "glGetShaderiv");
    Fetch(getShaderInfoLog_, "glGetShaderInfoLog");
    Fetch(getProgramiv_, "glGetProgramiv");
    Fetch(getProgramInfoLog_, "glGetProgramInfoLog");
  }
  if (version >= 14) {
    Fetch(secondaryColorPointer_, "glSecondaryColorPointer");
  } else if (HasGLExtension(extensions, "GL_EXT_secondary_color")) {
    Fetch(secondaryColorPointer_, "glSecondaryColorPointerEXT");
  }
  if (version >= 13) {
    Fetch(clientActiveTexture_, "glClientActiveTexture");
    Fetch(activeTexture_, "glActiveTexture");
  } else if (HasGLExtension(extensions, "GL_ARB_multitexture")) {
    Fetch(clientActiveTexture_, "glClientActiveTextureARB");
    Fetch(activeTexture_, "glActiveTextureARB");
  }
}

bool KExtensions::HasBufferObjects() const {
  return genBuffers_ != nullptr && bindBuffer_ != nullptr && bufferData_ != nullptr &&
         deleteBuffers_ != nullptr;
}

// Covers just what building and using a program takes. The uniform, query and info-log entry
// points are not tested, so their wrappers may still do nothing when this is true.
bool KExtensions::HasShaders() const {
  return createShader_ != nullptr && shaderSource_ != nullptr && compileShader_ != nullptr &&
         createProgram_ != nullptr && attachShader_ != nullptr && linkProgram_ != nullptr &&
         useProgram_ != nullptr;
}

bool KExtensions::HasMultitexture() const {
  return clientActiveTexture_ != nullptr && activeTexture_ != nullptr;
}

// Without buffer objects names is left unwritten, so the caller initialises it. The queue is first
// in, first out: after deleting 5 and then 7, the next single request gets 5, with its old data
// until BufferData replaces it.
void KExtensions::GenBuffers(GLsizei count, GLuint* names, bool recycled) {
  if (genBuffers_ == nullptr) {
    return;
  }
  if (count == 1 && recycled && !bufferNames_.empty()) {
    names[0] = bufferNames_.front();
    bufferNames_.pop_front();
    return;
  }
  genBuffers_(count, names);
}

void KExtensions::DeleteBuffers(GLsizei count, const GLuint* names, bool recycled) {
  if (deleteBuffers_ == nullptr) {
    return;
  }
  if (count == 1 && recycled) {
    // The name and its data store stay alive for the next single request.
    bufferNames_.push_back(names[0]);
    return;
  }
  // Several names at once go to the driver even with recycled set.
  deleteBuffers_(count, names);
}

void KExtensions::BindBuffer(GLenum target, GLuint name) {
  if (bindBuffer_ != nullptr) {
    bindBuffer_(target, name);
  }
}

void KExtensions::BufferData(GLenum target, std::ptrdiff_t size, const void* data, GLenum usage) {
  if (bufferData_ != nullptr) {
    bufferData_(target, size, data, usage);
  }
}

GLuint KExtensions::CreateShader(GLenum kind) {
  return createShader_ != nullptr ? createShader_(kind) : 0;
}

void KExtensions::ShaderSource(GLuint shader, GLsizei count, const char* const* strings,
                               const GLint* lengths) {
  if (shaderSource_ != nullptr) {
    shaderSource_(shader, count, strings, lengths);
  }
}

void KExtensions::CompileShader(GLuint shader) {
  if (compileShader_ != nullptr) {
    compileShader_(shader);
  }
}

GLuint KExtensions::CreateProgram() { return createProgram_ != nullptr ? createProgram_() : 0; }

void KExtensions::AttachShader(GLuint program, GLuint shader) {
  if (attachShader_ != nullptr) {
    attachShader_(program, shader);
  }
}

void KExtensions::LinkProgram(GLuint program) {
  if (linkProgram_ != nullptr) {
    linkProgram_(program);
  }
}

void KExtensions::UseProgram(GLuint program) {
  if (useProgram_ != nullptr) {
    useProgram_(program);
  }
}

GLint KExtensions::GetUniformLocation(GLuint program, const char* name) {
  return getUniformLocation_ != nullptr ? getUniformLocation_(program, name) : 0;
}

void KExtensions::Uniform1f(GLint location, GLfloat value) {
  if (uniform1f_ != nullptr) {
    uniform1f_(location, value);
  }
}

void KExtensions::Uniform1i(GLint location, GLint value) {
  if (uniform1i_ != nullptr) {
    uniform1i_(location, value);
  }
}

// When the entry point is missing, out is not written; a caller that reads it afterwards must set
// it first.
void KExtensions::GetShaderiv(GLuint shader, GLenum query, GLint* out) {
  if (getShaderiv_ != nullptr) {
    getShaderiv_(shader, query, out);
  }
}

void KExtensions::GetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, char* text) {
  if (getShaderInfoLog_ != nullptr) {
    getShaderInfoLog_(shader, size, length, text);
  }
}

void KExtensions::GetProgramiv(GLuint program, GLenum query, GLint* out) {
  if (getProgramiv_ != nullptr) {
    getProgramiv_(program, query, out);
  }
}

void KExtensions::GetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, char* text) {
  if (getProgramInfoLog_ != nullptr) {
    getProgramInfoLog_(program, size, length, text);
  }
}

void KExtensions::SecondaryColorPointer(GLint size, GLenum type, GLsizei stride,
                                        const void* pointer) {
  if (secondaryColorPointer_ != nullptr) {
    secondaryColorPointer_(size, type, stride, pointer);
  }
}

void KExtensions::ClientActiveTexture(GLenum unit) {
  if (clientActiveTexture_ != nullptr) {
    clientActiveTexture_(unit);
  }
}

void KExtensions::ActiveTexture(GLenum unit) {
  if (activeTexture_ != nullptr) {
    activeTexture_(unit);
  }
}

// The buffers behind the names are not deleted; they live as long as the driver keeps their
// context.
void KExtensions::ClearBufferNames() { bufferNames_.clear(); }

KExtensions& GetExtensions() {
  static KExtensions extensions;
  // Costs one test of loaded_ after the first success; before that, each call tries again.
  extensions.Load();
  return extensions;
}
