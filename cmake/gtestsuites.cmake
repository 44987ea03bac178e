# Registers the cases of one GoogleTest program with CTest, one CTest test a
# test suite: the suite's cases run in one process (--gtest_filter=Suite.*),
# as they do when the program is run by hand. A sanitized process costs a
# good part of a second to start and to check for leaks at its exit, more
# than most cases take, so a process a case spent most of the test run's
# time starting processes. A failing case fails its suite's test, whose
# output names the case.
# Run after the program is built, as:
#   cmake -DEXECUTABLE=<program> -DWORKING_DIRECTORY=<dir> -DCTEST_FILE=<out>
#         -DTIMEOUT=<seconds> [-DLAUNCHER=<program>] -P gtestsuites.cmake
# A LAUNCHER runs each suite's process (with the program and its arguments
# as its own arguments).
# The file it writes adds the tests and sets `suites` to their names, for
# the caller to give them their properties.

cmake_minimum_required(VERSION 3.25)

foreach(variable EXECUTABLE WORKING_DIRECTORY CTEST_FILE TIMEOUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "gtestsuites.cmake needs -D${variable}=...")
  endif()
endforeach()

execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}"
  TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# A suite line is "Suite." or, for typed and parameterized suites,
# "Prefix/Suite/0.  # TypeParam = ..."; its cases follow, indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites)
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( *#.*)?$")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)

# A suite whose every case skipped (nothing passed, and after the list of
# skipped cases nothing more was written, no failure and no sanitizer
# report) is reported as skipped; any other outcome is the exit code's.
set(skipped "\\[  PASSED  \\] 0 tests\\.\n(\\[  SKIPPED \\] [^\n]*\n)+$")

set(launch "")
if(DEFINED LAUNCHER AND NOT LAUNCHER STREQUAL "")
  set(launch "[==[${LAUNCHER}]==] ")
endif()
set(script "")
foreach(suite IN LISTS suites)
  string(APPEND script
    "add_test([==[${suite}]==] ${launch}[==[${EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]\n"
    "  SKIP_REGULAR_EXPRESSION [==[${skipped}]==])\n")
endforeach()
string(APPEND script "set(suites [==[${suites}]==])\n")
file(WRITE "${CTEST_FILE}.tmp" "${script}")
file(RENAME "${CTEST_FILE}.tmp" "${CTEST_FILE}")
