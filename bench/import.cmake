ombrisk_benchmark(ximport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ximport.cpp DEPS ombrisk_import)
ombrisk_benchmark(modelimport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/modelimport.cpp
  DEPS ombrisk_import)
ombrisk_benchmark(lwoimport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lwoimport.cpp
  DEPS ombrisk_import)
# The readers' reference, Debian's assimp (libassimp-dev), is linked into
# these benchmarks only, never into the program.
find_package(assimp CONFIG QUIET)
foreach(target modelimport_bench lwoimport_bench ximport_bench)
  if(assimp_FOUND)
    target_link_libraries(${target} PRIVATE assimp::assimp)
    target_compile_definitions(${target} PRIVATE OMBRISK_REFERENCE_ASSIMP=1)
  else()
    message(STATUS "assimp not found: ${target} runs without its reference")
  endif()
endforeach()
