# Readers of outside bytes in scene/: the whole scene document, both
# versions, down to every object's record; a scene that loads is published.
ombrisk_fuzzer(scene_document SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_document.cpp
  DEPS ombrisk_scene ombrisk_publish)
