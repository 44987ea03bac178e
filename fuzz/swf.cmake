# Readers of outside bytes in swf/: the movie loader, down to the bytecode;
# and the preparation of what it loads.
ombrisk_fuzzer(swf_load SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/swf_load.cpp DEPS ombrisk_swf)
ombrisk_fuzzer(swf_prepare SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/swf_prepare.cpp DEPS ombrisk_obfuscator ombrisk_swf)
