# The Debian package (cpack -G DEB in a build folder): what cmake --install puts under /usr,
# stripped, with the packages it needs at run time named. The libraries the program links
# come from dpkg-shlibdeps; what it loads or reads without linking is listed here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vintrel)
set(CPACK_PACKAGE_VERSION ${VINTREL_VERSION})
set(CPACK_PACKAGE_CONTACT "Vintrel developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Full-screen application launcher")
set(CPACK_PACKAGE_DESCRIPTION
  "A borderless panel over the whole screen with a paged grid of the installed applications and of blocks (groups of applications). It opens with a global shortcut, a four-finger pinch or the tray menu; typing searches, a click launches, and edit mode rearranges the grid.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Image plugins (SVG icons, the bundles' ICNS icons), the fonts the design draws in, the keys
# the desktop picture is read from, and tar, which unpacks updates.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6svg6, qt6-image-formats-plugins, fonts-inter, fonts-noto-color-emoji, fonts-dejavu-core, gsettings-desktop-schemas, tar")
# The file dialogs' own texts in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
if(VINTREL_WEBSITE_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VINTREL_WEBSITE_URL}")
endif()
include(CPack)
