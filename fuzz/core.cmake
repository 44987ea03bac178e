ombrisk_fuzzer(kstreamutils_fuzzer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/kstreamutils_fuzzer.cpp DEPS ombrisk_core)
