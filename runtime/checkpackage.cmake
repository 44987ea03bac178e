# Checks the ActionScript package the build made:
#   cmake -DPACKAGE=<Ombrisk3D.swc> -DWORK=<scratch folder> -P checkpackage.cmake
# It must be a SWC archive (a library movie and its catalog) whose catalog
# defines the runtime classes a developer's main class uses.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(ARCHIVE_EXTRACT INPUT "${PACKAGE}" DESTINATION "${WORK}")
foreach(entry library.swf catalog.xml)
  if(NOT EXISTS "${WORK}/${entry}")
    message(FATAL_ERROR "${PACKAGE} holds no ${entry}")
  endif()
endforeach()
file(READ "${WORK}/catalog.xml" catalog)
foreach(definition com.quarnell.ombrisk3d:KOmbrisk3D com.quarnell.ombrisk3d.scene:KSceneStreamReader
                   com.quarnell.ombrisk3d.render:KRenderer com.quarnell.ombrisk3d.geometry:KGeometryResource)
  string(FIND "${catalog}" "<def id=\"${definition}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PACKAGE} does not define ${definition}")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
