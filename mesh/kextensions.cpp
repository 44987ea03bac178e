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

int ParseGLVersion(const char* versionText) {
  if (versionText == nullptr) {
    return 0;
  }
  // "major.minor[.release][ vendor text]"; an OpenGL ES string has a prefix
  // and gives 0 here, since ES contexts carry no fixed-function pipeline.
  const char* p = versionText;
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

KExtensions::~KExtensions() { ClearBufferNames(); }

void KExtensions::SetProcResolver(ProcResolver r) { resolver = r; }

void KExtensions::Load() {
  if (loaded || resolver == nullptr) {
    return;
  }
  // Without a current context glGetString answers null: nothing is fetched
  // and nothing is decided yet.
  const int version = ParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  if (version == 0) {
    return;
  }
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  loaded = true;

  if (HasGLExtension(extensions, "GL_ARB_vertex_buffer_object")) {
    Fetch(genBuffers, "glGenBuffersARB");
    Fetch(bindBuffer, "glBindBufferARB");
    Fetch(bufferData, "glBufferDataARB");
    Fetch(deleteBuffers, "glDeleteBuffersARB");
  } else if (version >= 15) {
    Fetch(genBuffers, "glGenBuffers");
    Fetch(bindBuffer, "glBindBuffer");
    Fetch(bufferData, "glBufferData");
    Fetch(deleteBuffers, "glDeleteBuffers");
  }
  if (version >= 12) {
    Fetch(texImage3D, "glTexImage3D");
    Fetch(texSubImage3D, "glTexSubImage3D");
  } else if (HasGLExtension(extensions, "GL_EXT_texture3D")) {
    Fetch(texImage3D, "glTexImage3DEXT");
    Fetch(texSubImage3D, "glTexSubImage3DEXT");
  }
  if (version >= 20) {
    Fetch(createShader, "glCreateShader");
    Fetch(shaderSource, "glShaderSource");
    Fetch(compileShader, "glCompileShader");
    Fetch(deleteShader, "glDeleteShader");
    Fetch(createProgram, "glCreateProgram");
    Fetch(attachShader, "glAttachShader");
    Fetch(detachShader, "glDetachShader");
    Fetch(deleteProgram, "glDeleteProgram");
    Fetch(linkProgram, "glLinkProgram");
    Fetch(useProgram, "glUseProgram");
    Fetch(getUniformLocation, "glGetUniformLocation");
    Fetch(uniform1f, "glUniform1f");
    Fetch(uniform1i, "glUniform1i");
    Fetch(uniform3f, "glUniform3f");
    Fetch(getShaderiv, "glGetShaderiv");
    Fetch(getShaderInfoLog, "glGetShaderInfoLog");
    Fetch(getProgramiv, "glGetProgramiv");
    Fetch(getProgramInfoLog, "glGetProgramInfoLog");
  }
  if (version >= 14) {
    Fetch(secondaryColorPointer, "glSecondaryColorPointer");
  } else if (HasGLExtension(extensions, "GL_EXT_secondary_color")) {
    Fetch(secondaryColorPointer, "glSecondaryColorPointerEXT");
  }
  if (version >= 13) {
    Fetch(clientActiveTexture, "glClientActiveTexture");
    Fetch(activeTexture, "glActiveTexture");
  } else if (HasGLExtension(extensions, "GL_ARB_multitexture")) {
    Fetch(clientActiveTexture, "glClientActiveTextureARB");
    Fetch(activeTexture, "glActiveTextureARB");
  }
}

bool KExtensions::HasBufferObjects() const {
  return genBuffers != nullptr && bindBuffer != nullptr && bufferData != nullptr && deleteBuffers != nullptr;
}

bool KExtensions::HasShaders() const {
  return createShader != nullptr && shaderSource != nullptr && compileShader != nullptr &&
         createProgram != nullptr && attachShader != nullptr && linkProgram != nullptr &&
         useProgram != nullptr;
}

bool KExtensions::HasMultitexture() const { return clientActiveTexture != nullptr && activeTexture != nullptr; }

void KExtensions::GenBuffers(GLsizei count, GLuint* names) {
  if (genBuffers == nullptr) {
    return;
  }
  if (count == 1 && !bufferNames.empty()) {
    names[0] = bufferNames.front();
    bufferNames.pop_front();
    return;
  }
  genBuffers(count, names);
}

void KExtensions::DeleteBuffers(GLsizei count, const GLuint* names) {
  if (deleteBuffers == nullptr) {
    return;
  }
  if (count == 1) {
    // The name and its data store stay alive for the next single request.
    bufferNames.push_back(names[0]);
    return;
  }
  deleteBuffers(count, names);
}

void KExtensions::BindBuffer(GLenum target, GLuint name) {
  if (bindBuffer != nullptr) {
    bindBuffer(target, name);
  }
}

void KExtensions::BufferData(GLenum target, std::ptrdiff_t size, const void* data, GLenum usage) {
  if (bufferData != nullptr) {
    bufferData(target, size, data, usage);
  }
}

GLuint KExtensions::CreateShader(GLenum kind) { return createShader != nullptr ? createShader(kind) : 0; }

void KExtensions::ShaderSource(GLuint shader, GLsizei count, const char* const* strings, const GLint* lengths) {
  if (shaderSource != nullptr) {
    shaderSource(shader, count, strings, lengths);
  }
}

void KExtensions::CompileShader(GLuint shader) {
  if (compileShader != nullptr) {
    compileShader(shader);
  }
}

GLuint KExtensions::CreateProgram() { return createProgram != nullptr ? createProgram() : 0; }

void KExtensions::AttachShader(GLuint program, GLuint shader) {
  if (attachShader != nullptr) {
    attachShader(program, shader);
  }
}

void KExtensions::LinkProgram(GLuint program) {
  if (linkProgram != nullptr) {
    linkProgram(program);
  }
}

void KExtensions::UseProgram(GLuint program) {
  if (useProgram != nullptr) {
    useProgram(program);
  }
}

GLint KExtensions::GetUniformLocation(GLuint program, const char* name) {
  return getUniformLocation != nullptr ? getUniformLocation(program, name) : 0;
}

void KExtensions::Uniform1f(GLint location, GLfloat value) {
  if (uniform1f != nullptr) {
    uniform1f(location, value);
  }
}

void KExtensions::Uniform1i(GLint location, GLint value) {
  if (uniform1i != nullptr) {
    uniform1i(location, value);
  }
}

void KExtensions::GetShaderiv(GLuint shader, GLenum query, GLint* out) {
  if (getShaderiv != nullptr) {
    getShaderiv(shader, query, out);
  }
}

void KExtensions::GetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, char* text) {
  if (getShaderInfoLog != nullptr) {
    getShaderInfoLog(shader, size, length, text);
  }
}

void KExtensions::GetProgramiv(GLuint program, GLenum query, GLint* out) {
  if (getProgramiv != nullptr) {
    getProgramiv(program, query, out);
  }
}

void KExtensions::GetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, char* text) {
  if (getProgramInfoLog != nullptr) {
    getProgramInfoLog(program, size, length, text);
  }
}

void KExtensions::SecondaryColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
  if (secondaryColorPointer != nullptr) {
    secondaryColorPointer(size, type, stride, pointer);
  }
}

void KExtensions::ClientActiveTexture(GLenum unit) {
  if (clientActiveTexture != nullptr) {
    clientActiveTexture(unit);
  }
}

void KExtensions::ActiveTexture(GLenum unit) {
  if (activeTexture != nullptr) {
    activeTexture(unit);
  }
}

void KExtensions::ClearBufferNames() { bufferNames.clear(); }

KExtensions& GetExtensions() {
  static KExtensions extensions;
  extensions.Load();
  return extensions;
}
