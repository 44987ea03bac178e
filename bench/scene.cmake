# The draw pass's choices over a scene of 2,000 instances in nested groups.
ombrisk_benchmark(scene_draw_plan_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_draw_plan.cpp
  DEPS ombrisk_scene)
ombrisk_benchmark(scene_document_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scene_document.cpp
  DEPS ombrisk_scene)
