# A scene of every record kind, published in data mode, must read in the
# runtime's scene oracle with the objects the editor's scene holds.
#   cmake -DFIXTURE=<runtime_published_scene> -DHAXE=<haxe> -DRUNTIME=<runtime dir> -DWORK=<dir> -P publishedscene.cmake
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${FIXTURE} ${WORK}/published.dat ${WORK}/expected.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "publishing the scene failed")
endif()
execute_process(COMMAND ${HAXE} -cp ${RUNTIME} -cp ${RUNTIME}/tools --run SceneOracle write
  ${WORK}/published.dat --zlib 1,30 OUTPUT_VARIABLE text ERROR_VARIABLE error RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the runtime does not read the published scene: ${error}")
endif()
file(READ ${WORK}/expected.txt expected)
# The object and start lines, each at the start of its line.
string(REGEX MATCHALL "(^|\n)(object|start) [^\n]*" lines "${text}")
set(objects "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  string(APPEND objects "${line}\n")
endforeach()
if(NOT objects STREQUAL expected)
  message(FATAL_ERROR "the runtime read other objects:\n${objects}\nexpected:\n${expected}")
endif()
message(STATUS "the runtime reads the published scene")
