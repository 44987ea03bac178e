ombrisk_fuzzer(texture_upload SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/texture_upload.cpp
  DEPS ombrisk_objects)
ombrisk_fuzzer(image_decoders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_decoders.cpp
  DEPS ombrisk_objects)
