# Movie model: loading, re-serialising and preparing movies.
find_package(ZLIB REQUIRED)
ombrisk_benchmark(swf_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/swf_bench.cpp
  DEPS ombrisk_obfuscator ombrisk_swf ombrisk_runtime ZLIB::ZLIB)
target_compile_definitions(swf_bench PRIVATE OMBRISK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_include_directories(swf_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
