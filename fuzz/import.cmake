ombrisk_fuzzer(ximport_text SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ximport.cpp DEPS ombrisk_import)
target_compile_definitions(ximport_text PRIVATE XIMPORT_TEXT=1)
ombrisk_fuzzer(ximport_binary SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ximport.cpp DEPS ombrisk_import)
target_compile_definitions(ximport_binary PRIVATE XIMPORT_TEXT=0)
