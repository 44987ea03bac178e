ombrisk_benchmark(creators_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/creators.cpp DEPS ombrisk_scene)
