#pragma once

#include <GL/gl.h>

// The seven GLSL programs the surfaces draw with: the lines program that
// widens edges into screen-space strips (surface lines and the cartoon
// outline) and six named programs for the fills and the points. Each is
// built once per run, when a surface draw first asks for it, in the context
// current then; every view shares them through the one share group. A
// program that fails goes to the daily log with the driver's messages.
//
// The three lit fills also get a build for exactly one light, without the
// loop over the lights (GetLit); it is built quietly beside its program, at
// its first use, and logs only a failure, after which the program itself
// serves every count.
//
// Without the GLSL entry points every handle is 0, which selects the
// fixed-function pipeline.
class KShaderPrograms {
 public:
  enum Program { Lines = 0, Fill, FillPhong, Texture, TexturePhong, Cartoon, Points, ProgramCount };

  // Readies the builds on the first call (seeding the run's random
  // generator for the shaking lines), logging one line when the driver has
  // no shaders; later calls return at once.
  static void Initialize();
  static bool IsInitialized();
  // The program, built at its first call after Initialize (its failure
  // logged); 0 before Initialize, without shaders or when it did not build.
  static GLuint Get(Program program);
  // The program a lit fill (FillPhong, TexturePhong, Cartoon) draws with
  // under lightCount lights: the one-light build for one light where it
  // built, else Get(program).
  static GLuint GetLit(Program program, int lightCount);
  // The log label of a program ("Fill shader" ...); empty for the lines
  // program.
  static const char* GetLabel(Program program);

  // Compiles the fragment and the vertex shader and links them, logging
  // what fails (with the driver's words); returns the program whether or
  // not it linked. The shader handles
  // are stored as soon as each shader exists.
  static GLuint Build(const char* fragmentSource, const char* vertexSource, GLuint& fragmentShader,
                      GLuint& vertexShader);

  // Tests compare the one-light builds with their programs: while off,
  // GetLit returns the program itself for every count.
  static void SetOneLightBuildsForTesting(bool enabled);

  // Forgets the handles so that the next Initialize builds again; the old
  // GL objects stay with their context. Only tests that need a first build
  // in a running process use it.
  static void ForgetForTesting();
};
