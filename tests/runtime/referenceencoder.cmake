# The publisher's stream of a scene and the reference encoder's stream of
# the same values must be the same bytes.
#   cmake -DFIXTURE=<runtime_reference_scene> -DHAXE=<haxe> -DRUNTIME=<runtime dir> -DTESTS=<tests/runtime> -DWORK=<dir> -P referenceencoder.cmake
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND ${FIXTURE} ${WORK}/published.dat ${WORK}/texture.png RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "publishing the scene failed")
endif()
execute_process(COMMAND ${HAXE} -cp ${RUNTIME} -cp ${RUNTIME}/tools -cp ${TESTS} --run ReferenceEncoderTest
  ${WORK}/published.dat ${WORK}/texture.png RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the reference encoder writes other bytes than the publisher")
endif()
