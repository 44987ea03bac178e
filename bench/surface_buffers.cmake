ombrisk_benchmark(surface_buffers_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/surface_buffers.cpp DEPS ombrisk_mesh)
