# Texture pictures: decoding and resizing a large JPEG, against djpeg.
ombrisk_benchmark(texture_image_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/texture_image.cpp DEPS ombrisk_objects)
