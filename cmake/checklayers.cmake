# Checks that the source folders include each other only along their layers
# (docs/architecture.md): every "folder/unit.h" a file includes must lie in
# its own folder or in one its folder may use, and no model folder includes
# Qt. The forms that would slip past the rule are refused too: a path that
# climbs out of its folder ("../scene/kscene.h"), a folder of the sources in
# angle brackets (<scene/kscene.h>), and the tests', fuzz targets' and
# benchmarks' code (tests/, fuzz/, bench/). Every C++ suffix is read (.h,
# .hpp, .inl, .cc ...). Run as: cmake -DROOT=<source root> -P checklayers.cmake
# The runtime's Haxe packages are held to their own line of layers (below).
# It fails with one line a forbidden include or import, and for a folder of
# sources or a runtime package that has no rule yet (a new one gets its line
# below).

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
  "fonts="
  "mesh=core history objects fonts"
  "primitives=core history objects mesh fonts"
  "scene=core history objects mesh primitives"
  "swf=core"
  "obfuscator=core swf"
  "runtime=core"
  "publish=core history objects mesh primitives scene swf obfuscator runtime"
  "import=core history objects mesh primitives scene"
  "platform=core history objects mesh primitives scene fonts"
  "ui/controls=core history objects mesh primitives scene platform"
  "ui/pages=core history objects mesh primitives scene platform fonts ui/controls"
  "ui=core history objects mesh primitives scene swf obfuscator publish import runtime platform ui/controls ui/pages ui/mainwindow"
  "ui/mainwindow=core history objects mesh primitives scene swf obfuscator publish import runtime platform ui/controls ui/pages ui"
  "ui/preview=core ui"
)
# Folders that may include Qt.
set(qt_folders platform ui/controls ui/pages ui ui/mainwindow ui/preview)
# The suffixes of C++ sources.
set(suffixes h hh hpp hxx inl ipp c cc cpp cxx h.in)
# Folders that are not sources of the program.
set(not_sources bench build cmake docs fuzz tests tools)

# Reads the "<name>=<uses>" rules of the list rules_var: the names, in order,
# into names_var, and what each one may use into <prefix><name>.
macro(read_layer_rules rules_var prefix names_var)
  set(${names_var})
  foreach(_rule IN LISTS ${rules_var})
    string(REPLACE "=" ";" _parts "${_rule}")
    list(GET _parts 0 _name)
    list(LENGTH _parts _count)
    set(${prefix}${_name} "")
    if(_count GREATER 1)
      list(GET _parts 1 _uses)
      string(REPLACE " " ";" ${prefix}${_name} "${_uses}")
    endif()
    list(APPEND ${names_var} ${_name})
  endforeach()
endmacro()

read_layer_rules(rules allowed_ folders)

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

# The runtime's Haxe packages (runtime/com/quarnell/ombrisk3d/<package>/)
# depend on each other one way too: <package>=<the packages it may use
# besides itself>; "." is the package's root, the player-facing classes,
# which nothing else uses. Haxe finds a type of an enclosing package without
# an import, so a package's files must not name the root's types at all,
# imported or not; qualified names in the code count as imports.
set(haxe_base runtime/com/quarnell/ombrisk3d)
set(haxe_prefix com.quarnell.ombrisk3d)
set(haxe_rules
  "math="
  "spline=math"
  "texture="
  "material=texture"
  "light=math spline"
  "camera=math spline"
  "geometry=math spline material"
  "scene=math spline texture material light camera geometry"
  "interaction=math spline material camera geometry scene"
  "render=math texture material light geometry scene"
  ".=math spline texture material light camera geometry scene interaction render"
)
read_layer_rules(haxe_rules haxe_allowed_ haxe_packages)

if(IS_DIRECTORY "${ROOT}/${haxe_base}")
  file(GLOB_RECURSE haxe_sources RELATIVE "${ROOT}/${haxe_base}" "${ROOT}/${haxe_base}/*.hx")
  # The root's types, by file name.
  set(root_types)
  foreach(source IN LISTS haxe_sources)
    if(NOT source MATCHES "/")
      string(REGEX REPLACE "\\.hx$" "" type "${source}")
      list(APPEND root_types ${type})
    endif()
  endforeach()
  foreach(source IN LISTS haxe_sources)
    set(package ".")
    if(source MATCHES "^([^/]+)/")
      set(package "${CMAKE_MATCH_1}")
    endif()
    list(FIND haxe_packages "${package}" known)
    if(known EQUAL -1)
      list(APPEND failures "${haxe_base}/${source}: the package ${haxe_prefix}.${package} has no layer rule in cmake/checklayers.cmake")
      continue()
    endif()
    file(STRINGS "${ROOT}/${haxe_base}/${source}" lines)
    foreach(line IN LISTS lines)
      # Comments name other classes freely.
      if(line MATCHES "^[ \t]*(\\*|/\\*|//)" OR line MATCHES "^[ \t]*package[ \t]")
        continue()
      endif()
      string(REGEX REPLACE "//.*" "" line "${line}")
      string(REGEX MATCHALL "com\\.quarnell\\.ombrisk3d(\\.[A-Za-z_][A-Za-z0-9_]*)+" names "${line}")
      foreach(name IN LISTS names)
        string(REGEX REPLACE "^com\\.quarnell\\.ombrisk3d\\.([A-Za-z0-9_]*).*" "\\1" head "${name}")
        set(target "${head}")
        if(head MATCHES "^[A-Z]")
          set(target ".")
        endif()
        if(target STREQUAL package)
          continue()
        endif()
        list(FIND haxe_allowed_${package} "${target}" found)
        if(found EQUAL -1)
          set(what "${target}")
          if(target STREQUAL ".")
            set(what "the root's types")
          endif()
          list(APPEND failures "${haxe_base}/${source} uses ${name}: the package ${package} may not use ${what}")
        endif()
      endforeach()
      if(NOT package STREQUAL ".")
        string(REGEX REPLACE "com\\.quarnell\\.ombrisk3d(\\.[A-Za-z0-9_]+)+" "" line "${line}")
        foreach(type IN LISTS root_types)
          if(line MATCHES "(^|[^A-Za-z0-9_.])${type}([^A-Za-z0-9_]|$)")
            list(APPEND failures "${haxe_base}/${source} uses ${type}: the package ${package} may not use the root's types")
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endif()

if(failures)
  # One line a failure, unwrapped, then the verdict.
  foreach(failure IN LISTS failures)
    message(NOTICE "${failure}")
  endforeach()
  list(LENGTH failures count)
  message(FATAL_ERROR "${count} include(s) or import(s) across the layers")
endif()
message(STATUS "Every include and import follows the layers")
