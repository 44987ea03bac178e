# Readers of outside bytes in swf/: the movie loader, down to the bytecode.
ombrisk_fuzzer(swf_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/swf_load.cpp DEPS ombrisk_swf)
