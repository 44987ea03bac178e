# Texture pictures: decoding and resizing a large JPEG, against djpeg.
ombrisk_benchmark(texture_image_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/texture_image.cpp DEPS ombrisk_objects)
# Keyframe tracks: a 1,000-frame timeline over 1,000 tracks, by key count.
ombrisk_benchmark(track_evaluation_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/track_evaluation.cpp DEPS ombrisk_objects)
