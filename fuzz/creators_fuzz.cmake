ombrisk_fuzzer(primitive_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/primitive_records.cpp DEPS ombrisk_scene)
