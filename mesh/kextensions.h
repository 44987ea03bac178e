#pragma once

#include <GL/gl.h>

#include <cstddef>
#include <deque>
#include <string>

// The OpenGL entry points newer than 1.1 (buffer objects, 3D textures,
// multitexture, secondary colours, GLSL), fetched at run time, and safe calls
// through them: each call does nothing, or returns 0, when its entry point is
// missing, so the drawing code falls back by itself on any driver. It also
// recycles buffer-object names.
//
// The window system's address lookup hands out addresses even for names the
// driver does not implement, so an entry point counts as present only when
// the context's version or extension list promises it; the others stay null.
class KExtensions {
 public:
  // Looks up an entry point by name in the current context; null when there
  // is none. The platform layer installs it before the first view draws.
  using ProcResolver = void* (*)(const char* name);

  KExtensions();
  ~KExtensions();
  KExtensions(const KExtensions&) = delete;
  KExtensions& operator=(const KExtensions&) = delete;

  static void SetProcResolver(ProcResolver resolver);

  // Fetches the entry points once per run. Without a current context (or
  // without a resolver) it fetches nothing and tries again at the next call,
  // so an early call cannot switch buffer objects and GLSL off for good.
  void Load();
  bool IsLoaded() const { return loaded_; }

  bool HasBufferObjects() const;
  bool HasShaders() const;
  bool HasMultitexture() const;

  // A single name comes from the ring of names deleted before, and a single
  // deleted name (with its data store) goes to it; with recycled false the
  // names are the driver's own and are deleted at once (the ring is the
  // views' thread's, and a buffer drawn on another thread leaves it alone).
  void GenBuffers(GLsizei count, GLuint* names, bool recycled = true);
  void DeleteBuffers(GLsizei count, const GLuint* names, bool recycled = true);
  void BindBuffer(GLenum target, GLuint name);
  void BufferData(GLenum target, std::ptrdiff_t size, const void* data, GLenum usage);

  GLuint CreateShader(GLenum kind);
  void ShaderSource(GLuint shader, GLsizei count, const char* const* strings, const GLint* lengths);
  void CompileShader(GLuint shader);
  GLuint CreateProgram();
  void AttachShader(GLuint program, GLuint shader);
  void LinkProgram(GLuint program);
  void UseProgram(GLuint program);
  GLint GetUniformLocation(GLuint program, const char* name);
  void Uniform1f(GLint location, GLfloat value);
  void Uniform1i(GLint location, GLint value);
  void GetShaderiv(GLuint shader, GLenum query, GLint* out);
  void GetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, char* text);
  void GetProgramiv(GLuint program, GLenum query, GLint* out);
  void GetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, char* text);
  void SecondaryColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer);
  void ClientActiveTexture(GLenum unit);
  void ActiveTexture(GLenum unit);

  // Empties the buffer-name ring without any GL call.
  void ClearBufferNames();
  std::size_t GetRingSize() const { return bufferNames_.size(); }

 private:
  std::deque<GLuint> bufferNames_;

  void (*genBuffers_)(GLsizei, GLuint*) = nullptr;
  void (*bindBuffer_)(GLenum, GLuint) = nullptr;
  void (*bufferData_)(GLenum, std::ptrdiff_t, const void*, GLenum) = nullptr;
  void (*deleteBuffers_)(GLsizei, const GLuint*) = nullptr;
  void (*texImage3D_)(GLenum, GLint, GLint, GLsizei, GLsizei, GLsizei, GLint, GLenum, GLenum,
                      const void*) = nullptr;
  void (*texSubImage3D_)(GLenum, GLint, GLint, GLint, GLint, GLsizei, GLsizei, GLsizei, GLenum,
                         GLenum, const void*) = nullptr;
  GLuint (*createShader_)(GLenum) = nullptr;
  void (*shaderSource_)(GLuint, GLsizei, const char* const*, const GLint*) = nullptr;
  void (*compileShader_)(GLuint) = nullptr;
  void (*deleteShader_)(GLuint) = nullptr;
  GLuint (*createProgram_)() = nullptr;
  void (*attachShader_)(GLuint, GLuint) = nullptr;
  void (*detachShader_)(GLuint, GLuint) = nullptr;
  void (*deleteProgram_)(GLuint) = nullptr;
  void (*linkProgram_)(GLuint) = nullptr;
  void (*useProgram_)(GLuint) = nullptr;
  GLint (*getUniformLocation_)(GLuint, const char*) = nullptr;
  void (*uniform1f_)(GLint, GLfloat) = nullptr;
  void (*uniform1i_)(GLint, GLint) = nullptr;
  void (*uniform3f_)(GLint, GLfloat, GLfloat, GLfloat) = nullptr;
  void (*getShaderiv_)(GLuint, GLenum, GLint*) = nullptr;
  void (*getShaderInfoLog_)(GLuint, GLsizei, GLsizei*, char*) = nullptr;
  void (*getProgramiv_)(GLuint, GLenum, GLint*) = nullptr;
  void (*getProgramInfoLog_)(GLuint, GLsizei, GLsizei*, char*) = nullptr;
  void (*secondaryColorPointer_)(GLint, GLenum, GLsizei, const void*) = nullptr;
  void (*clientActiveTexture_)(GLenum) = nullptr;
  void (*activeTexture_)(GLenum) = nullptr;

  bool loaded_ = false;
};

// The one extension object of the run, after KExtensions::Load.
KExtensions& GetExtensions();

// The GL version of the current context as major * 10 + minor (21 for 2.1),
// 0 without a context; and whether its extension list names the extension.
// Plain functions of the version and extension texts, for the loader.
int ParseGLVersion(const char* versionText);
bool HasGLExtension(const char* extensionList, const char* name);
