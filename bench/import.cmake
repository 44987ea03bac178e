ombrisk_benchmark(ximport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ximport.cpp DEPS ombrisk_import)
