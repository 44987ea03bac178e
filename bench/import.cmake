ombrisk_benchmark(ximport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/ximport.cpp DEPS ombrisk_import)
ombrisk_benchmark(modelimport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/modelimport.cpp
  DEPS ombrisk_import)
ombrisk_benchmark(lwoimport_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/lwoimport.cpp
  DEPS ombrisk_import)
# The readers' reference, Debian's assimp (libassimp-dev), is linked into
# these benchmarks only, never into the program.
find_package(assimp CONFIG QUIET)
foreach(target modelimport_bench lwoimport_bench ximport_bench)
  if(assimp_FOUND)
    target_link_libraries(${target} PRIVATE assimp::assimp)
    target_compile_definitions(${target} PRIVATE OMBRISK_REFERENCE_ASSIMP=1)
  else()
    message(STATUS "assimp not found: ${target} runs without its reference")
  endif()
endforeach()
# The import with images (bench/import_images.cpp) against assimp plus
# stb_image (Debian's libstb) decoding the same images, and the floor of
# the images' work with zlib and libjpeg-turbo; assimp and stb_image are
# linked into this benchmark only.
if(assimp_FOUND)
  find_package(PkgConfig REQUIRED)
  find_package(JPEG REQUIRED)
  find_package(ZLIB REQUIRED)
  pkg_check_modules(BENCH_STB REQUIRED IMPORTED_TARGET stb)
  pkg_check_modules(BENCH_LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
  ombrisk_benchmark(import_images_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/import_images.cpp
    DEPS ombrisk_import ombrisk_scene)
  target_link_libraries(import_images_bench PRIVATE assimp::assimp PkgConfig::BENCH_STB
    PkgConfig::BENCH_LIBDEFLATE JPEG::JPEG ZLIB::ZLIB)
endif()
