ombrisk_benchmark(ximport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ximport.cpp DEPS ombrisk_import)
ombrisk_benchmark(modelimport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/modelimport.cpp
  DEPS ombrisk_import)
# The readers' reference, Debian's assimp (libassimp-dev), is linked into
# this benchmark only, never into the program.
find_package(assimp CONFIG QUIET)
if(assimp_FOUND)
  target_link_libraries(modelimport_bench PRIVATE assimp::assimp)
  target_compile_definitions(modelimport_bench PRIVATE OMBRISK_REFERENCE_ASSIMP=1)
else()
  message(STATUS "assimp not found: modelimport_bench runs without its reference")
endif()
