ombrisk_fuzzer(colladaimport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/colladaimport.cpp DEPS ombrisk_import)
