# Runs one fuzz target for a few seconds: first over the kept corpus (every
# input there must pass), then freshly generated inputs into a scratch copy.
# It runs with TEMPORARY for its temporary folder (TMPDIR), emptied first,
# which must be empty again when it ends.
include(${CMAKE_CURRENT_LIST_DIR}/owntemporary.cmake)
if(NOT EXISTS "${CORPUS}")
  file(MAKE_DIRECTORY "${CORPUS}")
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
ombrisk_own_temporary("${TEMPORARY}")
execute_process(COMMAND "${FUZZER}" -runs=0 "${CORPUS}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz target fails on its kept corpus")
endif()
execute_process(COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048
                        -max_len=65536 -artifact_prefix=${WORK}/ "${WORK}" "${CORPUS}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz target found a failing input; see ${WORK}")
endif()
ombrisk_temporary_left("${TEMPORARY}" "fuzz target")
