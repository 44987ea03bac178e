ombrisk_benchmark(colladaimport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/colladaimport.cpp DEPS ombrisk_import)
# assimp is only the yardstick of this benchmark, never a dependency of the program.
find_package(assimp CONFIG QUIET)
if(assimp_FOUND)
  target_link_libraries(colladaimport_bench PRIVATE assimp::assimp)
  target_compile_definitions(colladaimport_bench PRIVATE OMBRISK_REFERENCE_ASSIMP=1)
endif()
