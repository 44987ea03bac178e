# Build settings and target helpers shared by every folder.

set(OMBRISK_WARNINGS -Wall -Wextra -Wformat-security)
if(OMBRISK_WERROR)
  list(APPEND OMBRISK_WARNINGS -Werror)
endif()

if(OMBRISK_SANITIZE)
  # A sanitizer report must stop the program so that the test fails.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  # The sanitized build is read through the sanitizers' stack traces, which
  # need line tables only; full debug information made its objects half as
  # large again and cost a fifth of each compile of the model's libraries.
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-gline-tables-only)
  endif()
endif()

# LLVM's linker where clang has it: it links a sanitized test program in
# little more than half the time the system linker takes.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  find_program(OMBRISK_LLD ld.lld)
  if(OMBRISK_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(OMBRISK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang (configure with CMAKE_CXX_COMPILER=clang++)")
  endif()
  # Coverage instrumentation for everything the fuzzers reach: the model's
  # libraries and the fuzz targets themselves. Test programs and benchmarks
  # do not need it.
  set(OMBRISK_COVERAGE -fsanitize=fuzzer-no-link)
endif()

# In the sanitized build the own code of the test programs, of the
# programs that write the tests' oracles and of the benchmarks is compiled
# for a quick build, without optimisation: most of the build's time went
# into them. The model's libraries they link keep the build type's
# optimisation, and benchmarks are measured in a build without sanitizers.
if(OMBRISK_SANITIZE)
  set(OMBRISK_QUICK_CODE_OPTIONS -O0)
endif()

# ombrisk_library(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# A static library of one layout folder; its headers are included as
# "<folder>/<unit>.h" from the source root.
function(ombrisk_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${OMBRISK_WARNINGS} ${OMBRISK_COVERAGE})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_DEPS})
  # The libraries on Qt Widgets share one precompiled header of Qt's.
  if("Qt6::Widgets" IN_LIST ARG_PUBLIC_DEPS OR "Qt6::Widgets" IN_LIST ARG_DEPS)
    ombrisk_qt_header()
    target_precompile_headers(${name} REUSE_FROM ombrisk_qt_header)
  endif()
endfunction()

# The Qt headers most units of the platform layer, the user interface and
# their test programs include: parsing them was most of each unit's compile.
# Only headers of Qt and the standard library go in, so that a change of the
# program's own headers rebuilds no more than it did.
set(OMBRISK_QT_HEADERS
  <QAction> <QApplication> <QCursor> <QEvent> <QFileInfo> <QFont> <QFontMetrics>
  <QImage> <QKeyEvent> <QMenu> <QMenuBar> <QMouseEvent> <QObject> <QPainter>
  <QPointer> <QScreen> <QString> <QTimer> <QWheelEvent> <QWidget> <QWindow>
  <algorithm> <functional> <map> <memory> <string> <vector>)

# ombrisk_embed_bytes(<input> <symbol> <folder>/<unit>)
# Makes <build>/generated/<folder>/<unit>_data.cpp at build time, anew when
# <input> changes: the bytes of <input> as <symbol> and <symbol>Length,
# declared in <folder>/<unit>.h. The library of <folder> lists it among its
# sources.
function(ombrisk_embed_bytes input symbol unit)
  set(output ${PROJECT_BINARY_DIR}/generated/${unit}_data.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -DHEADER=${unit}.h -P ${PROJECT_SOURCE_DIR}/cmake/embedbytes.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/embedbytes.cmake
    VERBATIM)
endfunction()

# ombrisk_qt_header(): the target that owns the precompiled Qt header of the
# libraries on Qt Widgets (built with their options), made once.
function(ombrisk_qt_header)
  if(TARGET ombrisk_qt_header)
    return()
  endif()
  find_package(Qt6 REQUIRED COMPONENTS Widgets OpenGL OpenGLWidgets)
  set(source ${PROJECT_BINARY_DIR}/generated/ombrisk_qt_header.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The owner of the Qt libraries' precompiled header.\n")
  endif()
  add_library(ombrisk_qt_header OBJECT ${source})
  target_compile_options(ombrisk_qt_header PRIVATE ${OMBRISK_WARNINGS} ${OMBRISK_COVERAGE})
  target_link_libraries(ombrisk_qt_header PRIVATE Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets)
  target_precompile_headers(ombrisk_qt_header PRIVATE ${OMBRISK_QT_HEADERS})
endfunction()

# ombrisk_creators_at_start(<target> [DEPS ...])
# The program's entry installs the creators of primitives/ as the factory
# of the geometry resources (InstallGeometryResourceCreators) before it
# builds any; test programs, fuzz targets and benchmarks get the same from
# tests/support/creatorsatstart.cpp, linked here when one of the libraries
# they use lies at or above primitives/ (or always, without DEPS).
set(OMBRISK_CREATOR_USERS ombrisk_primitives ombrisk_scene ombrisk_publish ombrisk_import
  ombrisk_platform ombrisk_ui_controls ombrisk_ui)
function(ombrisk_creators_at_start target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(DEFINED ARG_DEPS)
    set(uses FALSE)
    foreach(dep IN LISTS ARG_DEPS)
      if(dep IN_LIST OMBRISK_CREATOR_USERS)
        set(uses TRUE)
      endif()
    endforeach()
    if(NOT uses)
      return()
    endif()
  endif()
  if(NOT TARGET ombrisk_creators_at_start)
    add_library(ombrisk_creators_at_start OBJECT
      ${PROJECT_SOURCE_DIR}/tests/support/creatorsatstart.cpp)
    target_compile_options(ombrisk_creators_at_start PRIVATE ${OMBRISK_WARNINGS} -fPIC)
    target_link_libraries(ombrisk_creators_at_start PRIVATE ombrisk_primitives)
  endif()
  target_link_libraries(${target} PRIVATE ombrisk_creators_at_start ombrisk_primitives)
endfunction()

# The test programs' code is compiled position independent: the programs
# that draw get that from Qt, and one precompiled header serves them all.
set(OMBRISK_TEST_CODE_OPTIONS ${OMBRISK_WARNINGS} ${OMBRISK_QUICK_CODE_OPTIONS} -fPIC)

# ombrisk_test_header(): the target that owns the test programs'
# precompiled GoogleTest header, made once.
function(ombrisk_test_header)
  if(TARGET ombrisk_test_header)
    return()
  endif()
  find_package(GTest REQUIRED)
  set(source ${PROJECT_BINARY_DIR}/generated/ombrisk_test_header.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The owner of the test programs' precompiled header.\n")
  endif()
  add_library(ombrisk_test_header OBJECT ${source})
  target_compile_options(ombrisk_test_header PRIVATE ${OMBRISK_TEST_CODE_OPTIONS})
  target_link_libraries(ombrisk_test_header PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(ombrisk_test_header PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# ombrisk_qt_test_header(): the same for the test programs on Qt Test, with
# Qt's headers besides GoogleTest's. Qt Test's include folder is taken
# without its definitions: it names each program's own folder, and a macro
# the header defines differently from a program stops the header's use.
function(ombrisk_qt_test_header)
  if(TARGET ombrisk_qt_test_header)
    return()
  endif()
  find_package(GTest REQUIRED)
  find_package(Qt6 REQUIRED COMPONENTS Widgets OpenGL OpenGLWidgets Test)
  set(source ${PROJECT_BINARY_DIR}/generated/ombrisk_qt_test_header.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The owner of the Qt test programs' precompiled header.\n")
  endif()
  add_library(ombrisk_qt_test_header OBJECT ${source})
  target_compile_options(ombrisk_qt_test_header PRIVATE ${OMBRISK_TEST_CODE_OPTIONS})
  target_include_directories(ombrisk_qt_test_header SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(ombrisk_qt_test_header PRIVATE GTest::gtest GTest::gmock
    Qt6::Widgets Qt6::OpenGL Qt6::OpenGLWidgets)
  target_precompile_headers(ombrisk_qt_test_header PRIVATE <gtest/gtest.h> <gmock/gmock.h>
    <QTest> <QDir> <QTemporaryDir> ${OMBRISK_QT_HEADERS})
endfunction()

# The shared corpus of real model files that the tests and benchmarks read:
# ../shared/corpus beside the checkout, never copied in.
get_filename_component(OMBRISK_CORPUS_DIR "${PROJECT_SOURCE_DIR}/../shared/corpus" ABSOLUTE)

# The home of the tests: every test, and every program, browser and server
# a test starts, runs with HOME and the XDG base folders in the build tree,
# so that nothing in the user's home is read, made or changed (the file
# dialog's state in ~/.config/QtProject.conf, the program's documents
# folder, the browsers' and Mesa's caches). Mesa finds the home from the
# account, not from HOME, when no cache folder is named to it: its cache is
# named. The temporary folder (TMPDIR) lies in the build tree too, so that
# what a test puts there never reaches the system's (the fuzz targets and
# benchmarks below name one of their own beside it). tools/test.sh empties
# this home and that folder before each run; a test run by hand with CTest
# uses them as the last run left them. A test that needs a home or a
# temporary folder of its own (a fresh one, or none) makes it and names it
# after these.
set(OMBRISK_TEST_HOME ${PROJECT_BINARY_DIR}/home)
set(OMBRISK_TEST_TMPDIR ${PROJECT_BINARY_DIR}/tmp)
set(OMBRISK_TEST_HOME_ENVIRONMENT
  "HOME=${OMBRISK_TEST_HOME}"
  "XDG_CONFIG_HOME=${OMBRISK_TEST_HOME}/.config"
  "XDG_DATA_HOME=${OMBRISK_TEST_HOME}/.local/share"
  "XDG_CACHE_HOME=${OMBRISK_TEST_HOME}/.cache"
  "XDG_STATE_HOME=${OMBRISK_TEST_HOME}/.local/state"
  "XDG_RUNTIME_DIR=${OMBRISK_TEST_HOME}/runtime"
  "MESA_SHADER_CACHE_DIR=${OMBRISK_TEST_HOME}/.cache/mesa_shader_cache"
  "MESA_GLSL_CACHE_DIR=${OMBRISK_TEST_HOME}/.cache/mesa_shader_cache"
  "TMPDIR=${OMBRISK_TEST_TMPDIR}")
if(OMBRISK_TESTS)
  foreach(folder .config .local/share .cache .local/state)
    file(MAKE_DIRECTORY ${OMBRISK_TEST_HOME}/${folder})
  endforeach()
  file(MAKE_DIRECTORY ${OMBRISK_TEST_TMPDIR})
  # The runtime folder is the user's alone: no other account may read it (0700).
  file(MAKE_DIRECTORY ${OMBRISK_TEST_HOME}/runtime)
  file(CHMOD ${OMBRISK_TEST_HOME}/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()

# ombrisk_tests_keep_home()
# Gives every test added with add_test in the calling folder the tests'
# home and temporary folder (above), before the environment the test names
# itself, once the folder's list of tests is complete. The test helpers
# below call it; a folder with add_test alone calls it once.
function(ombrisk_tests_keep_home)
  get_property(deferred DIRECTORY PROPERTY OMBRISK_TESTS_KEEP_HOME)
  if(NOT deferred)
    set_property(DIRECTORY PROPERTY OMBRISK_TESTS_KEEP_HOME ON)
    cmake_language(DEFER CALL ombrisk_tests_home_apply)
  endif()
endfunction()
function(ombrisk_tests_home_apply)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test IN LISTS tests)
    get_test_property(${test} ENVIRONMENT environment)
    set(home "${OMBRISK_TEST_HOME_ENVIRONMENT}")
    if(environment)
      list(APPEND home ${environment})
    endif()
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "${home}")
  endforeach()
endfunction()

# ombrisk_test(<name> SOURCES ... [DEPS ...] [ENVIRONMENT ...] [LABELS ...]
#              [RESOURCE_LOCK ...] [TIMEOUT <seconds>] [PROCESSORS <n>]
#              [OWN_DISPLAY] [DRAWS [ASAN_EXTRA <options>]])
# One GoogleTest program; each of its test suites is a CTest test. Suites
# that hold a resource lock never run at the same time as another holder.
# OWN_DISPLAY runs each suite on an X server of its own
# (tests/support/owndisplay.sh): the programs whose windows take the
# keyboard focus and the pointer then run beside each other.
# DRAWS is every program that makes an OpenGL or web engine context (a Qt
# application on any platform, the views, the player): it runs with the
# drawing programs' sanitizer options and suppressions (OMBRISK_GL_TEST_ASAN,
# tests/support/glsanitizer.cpp), ASAN_EXTRA appended to those options.
# TIMEOUT bounds each suite of the program; PROCESSORS is how many
# processors a suite keeps busy (CTest's -j counts them).
function(ombrisk_test name)
  cmake_parse_arguments(ARG "OWN_DISPLAY;DRAWS" "TIMEOUT;PROCESSORS;ASAN_EXTRA" "SOURCES;DEPS;ENVIRONMENT;LABELS;RESOURCE_LOCK" ${ARGN})
  find_package(GTest REQUIRED)
  if(ARG_DRAWS)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/glsanitizer.cpp)
    list(PREPEND ARG_ENVIRONMENT "${OMBRISK_GL_TEST_ASAN}${ARG_ASAN_EXTRA}")
  endif()
  # The listing at build time and each suite run in the tests' home.
  list(PREPEND ARG_ENVIRONMENT ${OMBRISK_TEST_HOME_ENVIRONMENT})
  ombrisk_tests_keep_home()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${OMBRISK_TEST_CODE_OPTIONS})
  # The sources are compiled eight to a unit: the model's headers, which
  # most of a test file's compile went into, are then parsed once a batch.
  # The sources of one program therefore share their anonymous namespaces
  # and macros (docs/architecture.md, "Tests compiled in batches").
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  # GoogleTest's headers are parsed once for every test program, and Qt's
  # once for every program on Qt Test.
  if("Qt6::Test" IN_LIST ARG_DEPS)
    ombrisk_qt_test_header()
    target_precompile_headers(${name} REUSE_FROM ombrisk_qt_test_header)
  else()
    ombrisk_test_header()
    target_precompile_headers(${name} REUSE_FROM ombrisk_test_header)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  ombrisk_creators_at_start(${name} DEPS ${ARG_DEPS})
  target_compile_definitions(${name} PRIVATE
    OMBRISK_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    OMBRISK_BINARY_DIR="${PROJECT_BINARY_DIR}"
    OMBRISK_CORPUS_DIR="${OMBRISK_CORPUS_DIR}")
  # One CTest test a test suite (cmake/gtestsuites.cmake), listed once the
  # program is built. The listing runs with the environment its suites run
  # with (a drawing program's sanitizer options among it) and without a
  # display: a desktop's X server or compositor is never reached by the
  # build, and a listing fails only for the program's own fault.
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(launcher "")
  if(ARG_OWN_DISPLAY)
    set(launcher ${PROJECT_SOURCE_DIR}/tests/support/owndisplay.sh)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    BYPRODUCTS ${suites_file}
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${ARG_ENVIRONMENT}
            ${CMAKE_COMMAND} -DEXECUTABLE=$<TARGET_FILE:${name}> -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -DCTEST_FILE=${suites_file} -DTIMEOUT=60 -DLAUNCHER=${launcher}
            -P ${PROJECT_SOURCE_DIR}/cmake/gtestsuites.cmake
    VERBATIM)
  set(properties "")
  foreach(property ENVIRONMENT LABELS RESOURCE_LOCK TIMEOUT PROCESSORS)
    if(NOT "${ARG_${property}}" STREQUAL "")
      string(APPEND properties " ${property} [==[${ARG_${property}}]==]")
    endif()
  endforeach()
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  set(apply "")
  if(NOT properties STREQUAL "")
    set(apply "  if(suites)\n    set_tests_properties(\${suites} PROPERTIES${properties})\n  endif()\n")
  endif()
  file(WRITE ${include_file}
    "if(EXISTS [==[${suites_file}]==])\n"
    "  include([==[${suites_file}]==])\n"
    "${apply}"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# ombrisk_fuzzer(<name> SOURCES ... DEPS ...)
# A libFuzzer target. CTest runs it briefly over fuzz/corpus/<name>, so a
# crash found once stays a regression test once its input is kept there.
# It runs with a temporary folder of its own, which must be empty when it
# ends: a target that leaves a file there fails.
function(ombrisk_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${OMBRISK_WARNINGS} ${OMBRISK_COVERAGE})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  ombrisk_creators_at_start(${name} DEPS ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-work)
  if(OMBRISK_TESTS)
    add_test(NAME fuzz.${name}
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DCORPUS=${corpus} -DWORK=${work}
              -DTEMPORARY=${CMAKE_CURRENT_BINARY_DIR}/${name}-tmp
              -DSECONDS=${OMBRISK_FUZZ_SECONDS} -P ${PROJECT_SOURCE_DIR}/cmake/runfuzzer.cmake)
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz TIMEOUT 300)
    ombrisk_tests_keep_home()
  endif()
endfunction()

# Five seconds a target in every test run: a brief search on each change
# within the time the whole run has; a longer search is set by hand
# (-DOMBRISK_FUZZ_SECONDS=600).
set(OMBRISK_FUZZ_SECONDS 5 CACHE STRING "How long CTest runs each fuzz target")

# ombrisk_benchmark(<name> SOURCES ... DEPS ... [DRAWS])
# A Google Benchmark program. With the tests, CTest runs it once as
# bench.<name>: every benchmark one iteration (OMBRISK_BENCH_ONCE=1, see
# bench/support/benchruns.h), which checks that each one still runs and
# measures nothing; a benchmark that stops with an error fails it, and so
# does a file the program leaves in its temporary folder, one of its own
# (cmake/runbenchmark.cmake). DRAWS is a program that shows windows or
# draws: it runs on an X server of its own with the drawing programs'
# sanitizer options.
function(ombrisk_benchmark name)
  cmake_parse_arguments(ARG "DRAWS" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  if(ARG_DRAWS)
    list(APPEND ARG_SOURCES ${PROJECT_SOURCE_DIR}/tests/support/glsanitizer.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${OMBRISK_WARNINGS} ${OMBRISK_QUICK_CODE_OPTIONS})
  target_compile_definitions(${name} PRIVATE OMBRISK_CORPUS_DIR="${OMBRISK_CORPUS_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  ombrisk_creators_at_start(${name} DEPS ${ARG_DEPS})
  if(OMBRISK_TESTS)
    set(launcher "")
    set(environment "OMBRISK_BENCH_ONCE=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/bench/support/references.supp")
    if(ARG_DRAWS)
      set(launcher ${PROJECT_SOURCE_DIR}/tests/support/owndisplay.sh)
      list(APPEND environment "${OMBRISK_GL_TEST_ASAN}")
    endif()
    add_test(NAME bench.${name}
      COMMAND ${CMAKE_COMMAND} -DLAUNCHER=${launcher} -DPROGRAM=$<TARGET_FILE:${name}>
              -DARGUMENTS=--benchmark_min_time=0.000001
              -DTEMPORARY=${CMAKE_CURRENT_BINARY_DIR}/${name}-tmp
              -P ${PROJECT_SOURCE_DIR}/cmake/runbenchmark.cmake)
    set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT 600
      ENVIRONMENT "${environment}" FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
    ombrisk_tests_keep_home()
  endif()
endfunction()

# Sanitizer options of the programs that draw: the test run's strict ones,
# with the system libraries' known reports let go (tests/support/asan-gl.supp).
# The leak check is off there: at exit the leak checker stops every thread,
# and with Qt's X event and D-Bus threads still running it crashes now and
# then under load. Memory errors still abort; leaks of the model code are
# caught by the test programs that do not draw.
set(OMBRISK_GL_TEST_ASAN
  "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1:suppressions=${PROJECT_SOURCE_DIR}/tests/support/asan-gl.supp")
