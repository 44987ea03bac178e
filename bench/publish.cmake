ombrisk_benchmark(publish_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/publish_identifiers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/publish_scene.cpp ${CMAKE_CURRENT_SOURCE_DIR}/publish_page.cpp
  DEPS ombrisk_publish)
# The page's player: the build's copy of the Flash player's files.
target_compile_definitions(publish_bench PRIVATE OMBRISK_PLAYER_FOLDER="${PROJECT_BINARY_DIR}/ruffle")
