#pragma once

#include <GL/gl.h>

// The seven GLSL programs the surfaces draw with: the lines program that
// widens edges into screen-space strips (surface lines and the cartoon
// outline) and six named programs for the fills and the points. They are
// built once per run, at the first surface draw, in the context current then;
// every view shares them through the one share group. Each step goes to the
// daily log, so a driver that rejects a program leaves its messages there.
//
// Without the GLSL entry points every handle is 0, which selects the
// fixed-function pipeline.
class KShaderPrograms {
 public:
  enum Program { Lines = 0, Fill, FillPhong, Texture, TexturePhong, Cartoon, Points, ProgramCount };

  // Builds all seven on the first call (seeding the run's random generator
  // for the shaking lines first); later calls return at once.
  static void Initialize();
  static bool IsInitialized();
  static GLuint Get(Program program);
  // The log label of a program ("Fill shader" ...); empty for the lines
  // program.
  static const char* GetLabel(Program program);

  // Compiles the fragment and the vertex shader, links them and logs every
  // step; returns the program whether or not it linked. The shader handles
  // are stored as soon as each shader exists.
  static GLuint Build(const char* fragmentSource, const char* vertexSource, GLuint& fragmentShader,
                      GLuint& vertexShader);

  // Forgets the handles so that the next Initialize builds again; the old
  // GL objects stay with their context. Only tests that need a first build
  // in a running process use it.
  static void ForgetForTesting();
};
