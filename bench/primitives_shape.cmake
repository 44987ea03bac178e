ombrisk_benchmark(shape2_extrude_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shape2_extrude.cpp DEPS ombrisk_scene)
