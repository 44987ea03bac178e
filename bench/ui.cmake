# The program's start to its first settled picture on the screen against a
# bare main window with one OpenGL widget; the first picture after an
# import in a fresh process (import_driver) against the bare window's
# upload and draw of the same mesh; both watched on the X server (the
# damage extension; Debian's libxdamage-dev); and the main window's
# refreshes over large scenes (a selection change among 2,000 instances;
# the object list of 10,000 objects against a QTreeWidget). Need a display
# (xvfb-run).
add_executable(bare_window_reference ${CMAKE_CURRENT_SOURCE_DIR}/barewindow.cpp)
target_link_libraries(bare_window_reference PRIVATE ombrisk_platform Qt6::Widgets GLU)
add_executable(import_driver ${CMAKE_CURRENT_SOURCE_DIR}/importdriver.cpp)
target_compile_options(import_driver PRIVATE ${OMBRISK_WARNINGS})
target_link_libraries(import_driver PRIVATE ombrisk_ui)
ombrisk_benchmark(mainwindow_start_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow_start.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/screenwatch.cpp
  DEPS ombrisk_core DRAWS)
add_dependencies(mainwindow_start_bench ombrisk3d bare_window_reference)
target_compile_definitions(mainwindow_start_bench PRIVATE
  OMBRISK_PROGRAM="$<TARGET_FILE:ombrisk3d>"
  OMBRISK_BARE_WINDOW="$<TARGET_FILE:bare_window_reference>")
ombrisk_benchmark(import_first_frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/import_first_frame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/support/screenwatch.cpp
  DEPS ombrisk_import DRAWS)
add_dependencies(import_first_frame_bench import_driver bare_window_reference)
target_compile_definitions(import_first_frame_bench PRIVATE
  OMBRISK_IMPORT_DRIVER="$<TARGET_FILE:import_driver>"
  OMBRISK_BARE_WINDOW="$<TARGET_FILE:bare_window_reference>")
foreach(watcher mainwindow_start_bench import_first_frame_bench)
  target_link_libraries(${watcher} PRIVATE X11 Xdamage Xext)
endforeach()
ombrisk_benchmark(mainwindow_refresh_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow_refresh.cpp
  DEPS ombrisk_ui DRAWS)
# One playback frame of the main window over 200,000 triangles (every
# shown view painted) against a bare vertex-buffer draw of the same
# triangles in the same context (needs a display).
ombrisk_benchmark(playback_frame_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/playback_frame.cpp
  DEPS ombrisk_ui DRAWS)
# Opening a document of a million triangles through the Open command until
# the views have painted it, against reading the document's bytes (needs a
# display).
ombrisk_benchmark(mainwindow_open_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/mainwindow_open.cpp
  DEPS ombrisk_ui DRAWS)
