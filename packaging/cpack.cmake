# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `make package` (or `cpack -G DEB` in the build folder) makes
# examora_<version>_amd64.deb that installs into /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME examora)
set(CPACK_PACKAGE_VENDOR "${EXAMORA_PACKAGE_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${EXAMORA_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classroom multiple-choice tests (Russian)")
file(READ ${CMAKE_CURRENT_LIST_DIR}/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${EXAMORA_MAKER_WEB}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the libraries do not pull in: Qt's window-system plugins (without them no window opens),
# the font that stands in for the dialogs' font, and the SQLite driver of the results journal.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, libqt6sql6-sqlite")
# Links and help pages open through the desktop's handler; Qt's own dialogs in Russian; the
# PostgreSQL driver for a class journal on a server.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n, libqt6sql6-psql")
# Directories that belong to the base system are not the package's to own.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpacknormalize.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/cpacknormalize.cmake)
set(CPACK_EXAMORA_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
execute_process(COMMAND date -u -d "${EXAMORA_RELEASE_DATE}" +%s
                OUTPUT_VARIABLE CPACK_EXAMORA_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpackdate.cmake)
include(CPack)
