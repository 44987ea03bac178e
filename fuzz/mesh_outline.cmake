ombrisk_fuzzer(kfontoutline_fuzzer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kfontoutline_fuzzer.cpp DEPS ombrisk_mesh)
