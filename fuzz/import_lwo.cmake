ombrisk_fuzzer(lwoimport SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lwoimport.cpp DEPS ombrisk_import)
