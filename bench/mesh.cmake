ombrisk_benchmark(mesh_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mesh_weld_normals.cpp
  DEPS ombrisk_mesh)
