# The Debian package (cpack -G DEB in a build folder): what cmake --install puts under /usr,
# stripped, with the packages it needs at run time named. The libraries the program links
# come from dpkg-shlibdeps; what it loads or reads without linking is listed here.
set(VINTREL_PACKAGE_MAINTAINER "Vintrel developers <vintrel@tessival.org>" CACHE STRING
    "Who the Debian package names as its maintainer, with an address")

# The package's version is the program's; the changelog it carries must begin with it.
file(STRINGS ${PROJECT_SOURCE_DIR}/resources/debian/changelog _vintrel_changelog_top LIMIT_COUNT 1)
if(NOT _vintrel_changelog_top MATCHES "^vintrel \\(${VINTREL_VERSION}\\) ")
  message(FATAL_ERROR "resources/debian/changelog must begin with an entry for version ${VINTREL_VERSION}")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vintrel)
set(CPACK_PACKAGE_VERSION ${VINTREL_VERSION})
set(CPACK_PACKAGE_CONTACT "${VINTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Full-screen application launcher")
# Debian's form: lines of at most 80 characters; CPack sets each off by a space.
set(CPACK_PACKAGE_DESCRIPTION [=[
A borderless panel over the whole screen with a paged grid of the installed
applications and of blocks (groups of applications). It opens with a global
shortcut, a pinch of the thumb and three fingers on a touchpad, or the tray
menu; typing searches, a click launches, and edit mode rearranges the grid.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Image plugins (SVG icons, the bundles' ICNS icons), the fonts the design draws in and the keys
# the desktop picture is read from. tar, which unpacks updates, is essential: every system has
# it, and a package names no essential one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6svg6, qt6-image-formats-plugins, fonts-inter, fonts-noto-color-emoji, fonts-dejavu-core, gsettings-desktop-schemas")
# The file dialogs' own texts in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
if(VINTREL_WEBSITE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VINTREL_WEBSITE_URL}")
endif()
include(CPack)
