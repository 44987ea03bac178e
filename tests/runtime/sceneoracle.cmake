# The scene oracle's command line, as the editor's side of the oracle will
# drive it: a scene of every record kind, written compressed as a movie
# carries it, read back into the oracle text, which must then compare equal
# to itself; a text with one number changed must not.
#   cmake -DHAXE=<haxe> -DRUNTIME=<runtime dir> -DWORK=<scratch dir> -P sceneoracle.cmake
file(MAKE_DIRECTORY "${WORK}")
set(haxe ${HAXE} -cp ${RUNTIME} -cp ${RUNTIME}/tools)
execute_process(COMMAND ${haxe} --run MakeScene ${WORK}/scene.dat --records every-kind RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "MakeScene failed")
endif()
execute_process(COMMAND ${haxe} --run SceneOracle write ${WORK}/scene.dat --zlib 1,2.5,60,120
  OUTPUT_FILE ${WORK}/oracle.txt RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "SceneOracle write failed")
endif()
execute_process(COMMAND ${haxe} --run SceneOracle compare ${WORK}/scene.dat --zlib ${WORK}/oracle.txt RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the oracle text does not compare equal to itself: ${out}")
endif()
file(READ ${WORK}/oracle.txt text)
string(REPLACE "world instance 4 1 0 " "world instance 4 1.5 0 " changed "${text}")
file(WRITE ${WORK}/changed.txt "${changed}")
execute_process(COMMAND ${haxe} --run SceneOracle compare ${WORK}/scene.dat --zlib ${WORK}/changed.txt RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(rc EQUAL 0 OR NOT out MATCHES "4 lines differ")
  message(FATAL_ERROR "a changed number went unnoticed: ${out}")
endif()
message(STATUS "the scene oracle writes and compares")
