# The temporary folder of a fuzz target's or a benchmark's test
# (cmake/runfuzzer.cmake, cmake/runbenchmark.cmake): a folder of the test's
# own in the build tree, which must be as empty when the program ends as
# when it began.

# ombrisk_own_temporary(<folder>): the folder emptied and made the TMPDIR
# of the programs the script runs.
macro(ombrisk_own_temporary folder)
  if("${folder}" STREQUAL "")
    message(FATAL_ERROR "the test's temporary folder (TEMPORARY) is not named")
  endif()
  file(REMOVE_RECURSE "${folder}")
  file(MAKE_DIRECTORY "${folder}")
  set(ENV{TMPDIR} "${folder}")
endmacro()

# ombrisk_temporary_left(<folder> <program>): fails, naming each path,
# when the folder holds anything.
function(ombrisk_temporary_left folder program)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(left)
    list(JOIN left "\n  " named)
    message(FATAL_ERROR "the ${program} left files in its temporary folder:\n  ${named}")
  endif()
endfunction()
