ombrisk_benchmark(publish_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/publish_identifiers.cpp
  DEPS ombrisk_publish)
