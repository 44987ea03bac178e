# Runs one benchmark program as its test does: PROGRAM with ARGUMENTS,
# after LAUNCHER where there is one (the X server of its own). The
# program's failure is the test's, and so is a file it leaves in its
# temporary folder (TEMPORARY, its TMPDIR, emptied first).
include(${CMAKE_CURRENT_LIST_DIR}/owntemporary.cmake)
ombrisk_own_temporary("${TEMPORARY}")
execute_process(COMMAND ${LAUNCHER} "${PROGRAM}" ${ARGUMENTS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the benchmark program failed: ${rc}")
endif()
ombrisk_temporary_left("${TEMPORARY}" "benchmark program")
