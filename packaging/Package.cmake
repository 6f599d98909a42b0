# "cpack -G DEB" in a Release build folder makes two Debian packages of the install (see
# scripts/package.sh, which also runs lintian on them):
#   dorvane        the program, its command-line tools, help, desktop entry and manual pages;
#                  dependencies from dpkg-shlibdeps plus libcrypto (loaded when first
#                  needed), the help viewer and xdg-open
#   dorvane-tools  the card programmer simulator, for trying the program without a programmer;
#                  recommended by dorvane
# Binaries are stripped; the debug symbols are left out of both packages.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dorvane)
set(CPACK_PACKAGE_VENDOR Dorvane)
set(CPACK_PACKAGE_CONTACT "Dorvane <support@dorvane.example>")
# No package-wide summary: cpack would put it before each package's own description, whose first
# line is that package's synopsis.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.dorvane.example")

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME dorvane)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "qt6-qpa-plugins, libssl3 | libssl3t64, xchm | kchmviewer, xdg-utils")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS dorvane-tools)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "administration program of the Dorvane access-control system
Dorvane is an offline access-control system: up to 96 door readers decide by
themselves from 125 kHz proximity cards. This program keeps the registers of
users, groups with their reader rights, and readers in three dBASE tables, and
writes and reads the cards through a card programmer on a serial port.
.
The package also holds the command-line tools dorvane-tables (make, dump,
check, export, import, back up and restore the tables) and dorvane-settings.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME dorvane-tools)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "card programmer simulator for the Dorvane administration program
dorvane-programmer-sim plays the card programmer of the Dorvane access-control
system on a pseudo-terminal, with a card and 96 door readers driven from
standard input, so that the administration program can be tried and tested
without the device.")
include(CPack)
