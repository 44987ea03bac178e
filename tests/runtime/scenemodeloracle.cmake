# Every scene the editor's side of the scene oracle published: the runtime
# reads its data and must compute the oracle text the editor wrote for it.
#   cmake -DHAXE=<haxe> -DRUNTIME=<runtime dir> -DWORK=<oracle folder> -P scenemodeloracle.cmake
if(NOT EXISTS ${WORK}/scenes.txt)
  message(FATAL_ERROR "no scenes in ${WORK}/scenes.txt: the editor's side wrote nothing")
endif()
file(STRINGS ${WORK}/scenes.txt scenes)
set(failed "")
foreach(scene IN LISTS scenes)
  execute_process(COMMAND ${HAXE} -cp ${RUNTIME} -cp ${RUNTIME}/tools --run SceneOracle compare
    ${WORK}/${scene}.dat --zlib ${WORK}/${scene}.txt OUTPUT_VARIABLE out ERROR_VARIABLE error RESULT_VARIABLE rc)
  if(rc EQUAL 0)
    message(STATUS "${scene}: the runtime agrees with the editor")
  else()
    message("${scene}: the runtime does not agree with the editor:\n${out}${error}")
    list(APPEND failed ${scene})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the runtime disagrees with the editor on: ${failed}")
endif()
