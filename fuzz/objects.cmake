ombrisk_fuzzer(texture_upload SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/texture_upload.cpp
  DEPS ombrisk_objects)
ombrisk_fuzzer(image_decoders SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/image_decoders.cpp
  DEPS ombrisk_objects)
ombrisk_fuzzer(material_texture_records
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/material_texture_records.cpp DEPS ombrisk_objects)
ombrisk_fuzzer(animation_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/animation_records.cpp
  DEPS ombrisk_objects)
ombrisk_fuzzer(geometry_records SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/geometry_records.cpp
  DEPS ombrisk_objects)
ombrisk_fuzzer(texture_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/texture_file.cpp
  DEPS ombrisk_objects)
