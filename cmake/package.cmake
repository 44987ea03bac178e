# The Debian package, made by CPack from the install step (cpack -G DEB in a
# release tree): ombrisk3d_<version>_<architecture>.deb, installed with
# apt install ./ombrisk3d_*.deb. The libraries the program links are found
# by dpkg-shlibdeps; the packages it needs at run time without linking them
# are named here. Its documentation folder holds what Debian asks of every
# package: the machine-readable copyright file, which names the licences of
# the program and of what it bundles, and the changelog.
include(GNUInstallDirs)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrisk3d)
set(CPACK_PACKAGE_VERSION ${OMBRISK_RELEASE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ombrisk 3D developers")
set(CPACK_PACKAGE_CONTACT "The Ombrisk 3D developers <info@ombrisk3d.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor of animated 3D scenes published as Flash movies")
# Lines of at most 80 characters, as a terminal shows them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Ombrisk 3D builds scenes from parametric primitives, extruded profiles and\n"
    "meshes imported from .3ds, .stl, .lwo, .x and .dae files, with cameras,\n"
    "lights, surfaces, textures and keyframe animation, and publishes them as\n"
    "Flash movies with an HTML page that plays them in the Ruffle Flash player.\n"
    "Every edit can be undone, and the movie preview plays the scene's movie\n"
    "inside the editor.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.ombrisk3d.com")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's platform plug-ins, the web engine's helper process that runs the
# movie preview, and the program's font; recommended: Mesa's OpenGL drivers
# (a machine may have its graphics card maker's instead), Qt's Wayland
# plug-in and the desktop's opener of the manual.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6webenginecore6-bin, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, qt6-wayland, xdg-utils")

# The copyright file names the version of the Flash player's npm package
# that the build copied (ui/CMakeLists.txt).
set(ruffle_package ${PROJECT_SOURCE_DIR}/tests/e2e/node_modules/@ruffle-rs/ruffle/package.json)
set(OMBRISK_RUFFLE_VERSION unknown)
if(EXISTS ${ruffle_package})
  file(READ ${ruffle_package} ruffle_json)
  string(JSON OMBRISK_RUFFLE_VERSION ERROR_VARIABLE ignored GET "${ruffle_json}" version)
endif()
set(doc ${PROJECT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/copyright.in ${doc}/copyright @ONLY)
# Compressed as Debian has it: the best compression, no name or time inside.
find_program(OMBRISK_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${doc}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${OMBRISK_CHANGELOG} ${doc}/changelog
  COMMAND ${OMBRISK_GZIP} -9nf ${doc}/changelog
  DEPENDS ${OMBRISK_CHANGELOG}
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(ombrisk_package_documents ALL DEPENDS ${doc}/changelog.gz)
install(FILES ${doc}/copyright ${doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ombrisk3d)
include(CPack)
