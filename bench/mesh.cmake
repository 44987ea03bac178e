ombrisk_benchmark(mesh_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mesh_weld_normals.cpp
  DEPS ombrisk_mesh ombrisk_scene)
# The weld's reference, meshoptimizer (Debian's libmeshoptimizer-dev), is
# linked into this benchmark only, never into the program.
find_package(meshoptimizer CONFIG QUIET)
if(meshoptimizer_FOUND)
  target_link_libraries(mesh_bench PRIVATE meshoptimizer::meshoptimizer)
  target_compile_definitions(mesh_bench PRIVATE OMBRISK_REFERENCE_MESHOPTIMIZER)
else()
  message(STATUS "meshoptimizer not found: mesh_bench runs without its reference")
endif()
