# Movie model: loading and re-serialising the fixture movies.
ombrisk_benchmark(swf_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/swf_bench.cpp DEPS ombrisk_swf)
target_compile_definitions(swf_bench PRIVATE OMBRISK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
