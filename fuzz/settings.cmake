ombrisk_fuzzer(ksettingsfile_fuzzer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ksettingsfile_fuzzer.cpp
  DEPS ombrisk_core ombrisk_platform)
