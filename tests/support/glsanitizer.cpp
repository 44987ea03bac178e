// Linked into the programs that draw. The system libraries under them keep
// some allocations to the end of the process (Mesa's software rasteriser,
// the D-Bus link of Qt's platform integration); only those are let go when
// the leak check is switched on by hand (the test run keeps it off for these
// programs, see OMBRISK_GL_TEST_ASAN), so the program's own leaks still show.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:swrast_dri.so\n"
         "leak:libdbus-1.so\n"
         "leak:libLLVM\n"
         "leak:libGLX_mesa.so\n";
}
