# Checks that the source folders include each other only along their layers
# (docs/architecture.md): every "folder/unit.h" a file includes must lie in
# its own folder or in one its folder may use, and no model folder includes
# Qt. Run as: cmake -DROOT=<source root> -P checklayers.cmake
# It fails with one line a forbidden include, and for a folder of sources
# that has no rule yet (a new folder gets its line below).

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "checklayers.cmake needs -DROOT=<source root>")
endif()

# <folder>=<the folders it may include besides itself>. The model folders
# form one line of layers, each using only those before it:
# core, history, objects, mesh, primitives, scene.
set(rules
  "core="
  "history=core"
  "objects=core history"
  "platform/fonts="
  "mesh=core history objects platform/fonts"
  "primitives=core history objects mesh platform/fonts"
  "scene=core history objects mesh primitives platform/fonts"
  "swf=core"
  "obfuscator=core swf"
  "runtime=core"
  "publish=core history objects mesh primitives scene swf obfuscator runtime"
  "import=core history objects mesh primitives scene"
  "platform=core history objects mesh primitives scene platform/fonts"
  "ui/controls=core platform platform/fonts"
  "ui=core history objects mesh primitives scene swf obfuscator publish import runtime platform platform/fonts ui/controls"
)
# Folders that may include Qt.
set(qt_folders platform ui/controls ui)
# Folders that are not sources of the program.
set(not_sources bench build cmake docs fuzz tests tools)

set(folders)
foreach(rule IN LISTS rules)
  string(REPLACE "=" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(LENGTH parts count)
  set(allowed_${folder} "")
  if(count GREATER 1)
    list(GET parts 1 uses)
    string(REPLACE " " ";" allowed_${folder} "${uses}")
  endif()
  list(APPEND folders ${folder})
endforeach()

# The rule folder a path lies in: the longest folder that starts it.
function(folder_of path out)
  set(best "")
  foreach(folder IN LISTS folders)
    string(LENGTH "${folder}" length)
    string(SUBSTRING "${path}/" 0 ${length} head)
    string(LENGTH "${path}" path_length)
    if(head STREQUAL folder AND path_length GREATER length)
      string(SUBSTRING "${path}" ${length} 1 next)
      string(LENGTH "${best}" best_length)
      if(next STREQUAL "/" AND length GREATER best_length)
        set(best "${folder}")
      endif()
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(failures)

# Every top-level folder that holds sources needs a rule.
file(GLOB children RELATIVE "${ROOT}" "${ROOT}/*")
foreach(child IN LISTS children)
  if(NOT IS_DIRECTORY "${ROOT}/${child}" OR child MATCHES "^\\." OR child MATCHES "^build")
    continue()
  endif()
  list(FIND not_sources "${child}" skip)
  if(NOT skip EQUAL -1)
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${child}/*.h" "${ROOT}/${child}/*.cpp")
  foreach(source IN LISTS sources)
    folder_of("${source}" folder)
    if(folder STREQUAL "")
      string(REGEX REPLACE "/[^/]*$" "" where "${source}")
      list(APPEND failures "${source}: the folder ${where} has no layer rule in cmake/checklayers.cmake")
    endif()
  endforeach()
endforeach()

foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY "${ROOT}/${folder}")
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp"
       "${ROOT}/${folder}/*.h.in")
  list(FIND qt_folders "${folder}" qt)
  foreach(source IN LISTS sources)
    folder_of("${source}" own)
    if(NOT own STREQUAL folder)
      continue()  # a file of a nested folder with a rule of its own
    endif()
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(included "${CMAKE_MATCH_1}")
        if(NOT included MATCHES "/")
          continue()  # a header beside the file
        endif()
        folder_of("${included}" target)
        if(target STREQUAL "" OR target STREQUAL folder)
          continue()  # a generated or system path, or the folder itself
        endif()
        list(FIND allowed_${folder} "${target}" found)
        if(found EQUAL -1)
          list(APPEND failures "${source} includes ${included}: ${folder}/ may not use ${target}/")
        endif()
      elseif(qt EQUAL -1 AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[A-Za-z]*)[/>]")
        list(APPEND failures "${source} includes <${CMAKE_MATCH_1}>: only the platform layer and the user interface use Qt")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "Includes across the layers:\n${text}")
endif()
message(STATUS "Every include follows the layers")
