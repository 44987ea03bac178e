# Texture pictures: decoding and resizing a large JPEG, against djpeg; the
# resampling beside a box filter and stb_image_resize (Debian's libstb,
# linked into this benchmark only).
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_RESIZE_STB REQUIRED IMPORTED_TARGET stb)
ombrisk_benchmark(texture_image_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/texture_image.cpp DEPS ombrisk_objects)
target_link_libraries(texture_image_bench PRIVATE PkgConfig::BENCH_RESIZE_STB)
# Keyframe tracks: a 1,000-frame timeline over 1,000 tracks, by key count.
ombrisk_benchmark(track_evaluation_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/track_evaluation.cpp DEPS ombrisk_objects)
# A repaint's CPU side over 1,000 instances of a 100k-triangle mesh, with the
# instances' boxes kept per geometry version and without.
ombrisk_benchmark(instance_repaint_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/instance_repaint.cpp
  DEPS ombrisk_objects ombrisk_mesh ombrisk_primitives ombrisk_scene)
