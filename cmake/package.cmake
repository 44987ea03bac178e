# The Debian package, made by CPack from the install step (cpack -G DEB in a
# release tree): ombrisk3d_<version>_<architecture>.deb, installed with
# apt install ./ombrisk3d_*.deb. The libraries the program links are found
# by dpkg-shlibdeps; the packages it needs at run time without linking them
# are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ombrisk3d)
set(CPACK_PACKAGE_VENDOR "The Ombrisk 3D developers")
set(CPACK_PACKAGE_CONTACT "The Ombrisk 3D developers <info@ombrisk3d.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor of animated 3D scenes published as Flash movies")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Ombrisk 3D builds scenes from parametric primitives, extruded profiles and imported meshes, "
    "with cameras, lights, surfaces, textures and keyframe animation, and publishes them as "
    "Flash movies with an HTML page.")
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
include(CPack)
