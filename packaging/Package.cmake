# "cpack -G DEB" in a build folder makes a Debian package of the install; its dependencies name
# what the program needs at run time, the CHM viewer and xdg-open for the help file among them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorvane)
set(CPACK_PACKAGE_VENDOR Dorvane)
set(CPACK_PACKAGE_CONTACT "Dorvane <support@dorvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "administration program of the Dorvane access-control system")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6, libqt6gui6, libqt6widgets6, libqt6printsupport6, libqt6serialport6, libssl3, qt6-qpa-plugins, xchm | kchmviewer, xdg-utils")
include(CPack)
