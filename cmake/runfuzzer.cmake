# Runs one fuzz target for a few seconds: first over the kept corpus (every
# input there must pass), then freshly generated inputs into a scratch copy.
# It runs with TEMPORARY for its temporary folder (TMPDIR), emptied first,
# which must be empty again when it ends.
if(NOT EXISTS "${CORPUS}")
  file(MAKE_DIRECTORY "${CORPUS}")
endif()
if(NOT TEMPORARY)
  message(FATAL_ERROR "the fuzz target's temporary folder (TEMPORARY) is not named")
endif()
file(REMOVE_RECURSE "${WORK}" "${TEMPORARY}")
file(MAKE_DIRECTORY "${WORK}" "${TEMPORARY}")
set(ENV{TMPDIR} "${TEMPORARY}")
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
file(GLOB left LIST_DIRECTORIES true "${TEMPORARY}/*" "${TEMPORARY}/.*")
if(left)
  list(JOIN left "\n  " named)
  message(FATAL_ERROR "the fuzz target left files in its temporary folder:\n  ${named}")
endif()
