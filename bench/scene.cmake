ombrisk_benchmark(scene_document_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_document.cpp
  DEPS ombrisk_scene)
