ombrisk_benchmark(triangulation_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/triangulation.cpp DEPS ombrisk_mesh)
