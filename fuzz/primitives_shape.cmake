ombrisk_fuzzer(shape2_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shape2_records.cpp DEPS ombrisk_scene)
