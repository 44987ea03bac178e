# Checks that the source folders include each other only along their layers
# (docs/architecture.md): every "folder/unit.h" a file includes must lie in
# its own folder or in one its folder may use, and no model folder includes
# Qt. The forms that would slip past the rule are refused too: a path that
# climbs out of its folder ("../scene/kscene.h"), a folder of the sources in
# angle brackets (<scene/kscene.h>), and the tests', fuzz targets' and
# benchmarks' code (tests/, fuzz/, bench/). Every C++ suffix is read (.h,
# .hpp, .inl, .cc ...). Run as: cmake -DROOT=<source root> -P checklayers.cmake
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
  "ui/controls=core history objects mesh primitives scene platform platform/fonts"
  "ui/pages=core history objects mesh primitives scene platform platform/fonts ui/controls"
  "ui=core history objects mesh primitives scene swf obfuscator publish import runtime platform platform/fonts ui/controls ui/pages"
)
# Folders that may include Qt.
set(qt_folders platform ui/controls ui/pages ui)
# The suffixes of C++ sources.
set(suffixes h hh hpp hxx inl ipp c cc cpp cxx h.in)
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
  set(patterns)
  foreach(suffix IN LISTS suffixes)
    list(APPEND patterns "${ROOT}/${child}/*.${suffix}")
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" ${patterns})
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
  set(patterns)
  foreach(suffix IN LISTS suffixes)
    list(APPEND patterns "${ROOT}/${folder}/*.${suffix}")
  endforeach()
  file(GLOB_RECURSE sources RELATIVE "${ROOT}" ${patterns})
  list(FIND qt_folders "${folder}" qt)
  foreach(source IN LISTS sources)
    folder_of("${source}" own)
    if(NOT own STREQUAL folder)
      continue()  # a file of a nested folder with a rule of its own
    endif()
    file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        set(included "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "/.*" "" top "${included}")
        if(included MATCHES "(^|/)\\.\\.(/|$)")
          list(APPEND failures "${source} includes ${included}: a path that climbs out of its folder (name the folder from the source root)")
          continue()
        endif()
        list(FIND not_sources "${top}" outside)
        if(included MATCHES "/" AND NOT outside EQUAL -1)
          list(APPEND failures "${source} includes ${included}: the program does not use the code of ${top}/")
          continue()
        endif()
        folder_of("${included}" target)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<")
          if(NOT target STREQUAL "")
            list(APPEND failures "${source} includes <${included}>: a folder of the sources is included in quotes")
          elseif(qt EQUAL -1 AND included MATCHES "^(Q[A-Za-z]*)(/|$)")
            list(APPEND failures "${source} includes <${CMAKE_MATCH_1}>: only the platform layer and the user interface use Qt")
          endif()
          continue()
        endif()
        if(NOT included MATCHES "/")
          continue()  # a header beside the file
        endif()
        if(target STREQUAL "" OR target STREQUAL folder)
          continue()  # a generated or system path, or the folder itself
        endif()
        list(FIND allowed_${folder} "${target}" found)
        if(found EQUAL -1)
          list(APPEND failures "${source} includes ${included}: ${folder}/ may not use ${target}/")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures)
  # One line a failure, unwrapped, then the verdict.
  foreach(failure IN LISTS failures)
    message(NOTICE "${failure}")
  endforeach()
  list(LENGTH failures count)
  message(FATAL_ERROR "${count} include(s) across the layers")
endif()
message(STATUS "Every include follows the layers")
