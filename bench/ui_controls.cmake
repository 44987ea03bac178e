# The keyframe timeline's refresh and paint over 1,000 animated objects,
# against plain filled rectangles for its rows (needs a display).
find_package(Qt6 REQUIRED COMPONENTS Widgets)
ombrisk_benchmark(ui_timeline_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ui_timeline.cpp
  DEPS ombrisk_ui_controls Qt6::Widgets DRAWS)
