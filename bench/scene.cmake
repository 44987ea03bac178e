# The draw pass's choices over a scene of 2,000 instances in nested groups.
ombrisk_benchmark(scene_draw_plan_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_draw_plan.cpp
  DEPS ombrisk_scene)
ombrisk_benchmark(scene_document_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_document.cpp
  DEPS ombrisk_scene)
# A view's whole frame over a lit sphere of a million triangles, against a
# bare glDrawArrays of them with fixed-function lighting, and a frame that
# makes every buffer again against a bare first draw from new vertex buffers
# (needs a display).
find_package(Qt6 REQUIRED COMPONENTS Test)
ombrisk_benchmark(view_redraw_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/view_redraw.cpp
  DEPS ombrisk_scene ombrisk_platform Qt6::Test DRAWS)
