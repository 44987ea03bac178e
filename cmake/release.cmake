# The release the build makes, as the newest entry of the Debian changelog
# (cmake/debian/changelog) names it: OMBRISK_RELEASE_VERSION, the project
# version's first three numbers (the package's version), and
# OMBRISK_RELEASE_DATE (YYYY-MM-DD), which the manual page and the AppStream
# entry carry. A project version without its changelog entry stops the
# configuration, so that the package never says an older release's words.
set(OMBRISK_CHANGELOG ${PROJECT_SOURCE_DIR}/cmake/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${OMBRISK_CHANGELOG})
file(STRINGS ${OMBRISK_CHANGELOG} heading LIMIT_COUNT 1 REGEX "^ombrisk3d \\(")
file(STRINGS ${OMBRISK_CHANGELOG} trailer LIMIT_COUNT 1 REGEX "^ -- ")
set(OMBRISK_RELEASE_VERSION
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
if(NOT heading MATCHES "^ombrisk3d \\(([^)]+)\\)" OR
   NOT CMAKE_MATCH_1 STREQUAL OMBRISK_RELEASE_VERSION)
  message(FATAL_ERROR "The newest entry of ${OMBRISK_CHANGELOG} is not of version "
                      "${OMBRISK_RELEASE_VERSION} (the project's): add one for it.")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(month -1)
if(trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  list(FIND months ${CMAKE_MATCH_2} month)
endif()
if(month EQUAL -1)
  message(FATAL_ERROR "The newest entry of ${OMBRISK_CHANGELOG} has no date line "
                      "(\" -- name <address>  Day, DD Mon YYYY HH:MM:SS +ZZZZ\").")
endif()
math(EXPR month "${month} + 1")
# Two digits each.
foreach(part month day)
  string(LENGTH ${${part}} digits)
  if(digits EQUAL 1)
    set(${part} 0${${part}})
  endif()
endforeach()
set(OMBRISK_RELEASE_DATE ${year}-${month}-${day})
