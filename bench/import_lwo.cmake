ombrisk_benchmark(lwoimport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lwoimport.cpp
  DEPS ombrisk_import)
# The reader's reference, Debian's assimp (libassimp-dev), is linked into
# this benchmark only, never into the program.
find_package(assimp CONFIG QUIET)
if(assimp_FOUND)
  target_link_libraries(lwoimport_bench PRIVATE assimp::assimp)
  target_compile_definitions(lwoimport_bench PRIVATE OMBRISK_REFERENCE_ASSIMP=1)
else()
  message(STATUS "assimp not found: lwoimport_bench runs without its reference")
endif()
