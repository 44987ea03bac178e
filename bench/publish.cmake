ombrisk_benchmark(publish_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/publish_identifiers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/publish_scene.cpp DEPS ombrisk_publish)
