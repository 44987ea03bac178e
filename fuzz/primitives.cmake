ombrisk_fuzzer(creator_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/creator_records.cpp DEPS ombrisk_scene)
