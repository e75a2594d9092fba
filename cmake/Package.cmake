# The Debian package (scripts/package.sh: cpack -G DEB in the build folder). It installs under
# /usr what `cmake --install` installs. Its dependencies are the run-time packages only: the
# libraries the program links are found by dpkg-shlibdeps; the rest are what it loads or uses
# without linking (the Qt platform and SVG plugins, the toolkit's translations, the icon theme,
# the fixed-pitch and Korean fonts).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Halvora developers")
set(CPACK_PACKAGE_CONTACT "Halvora developers <dev@halvora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for MySQL and MariaDB servers")
set(CPACK_PACKAGE_DESCRIPTION
  "Up to four server sessions in one window, an object browser, SQL editors with a result grid
per statement, table windows and a table designer, user and privilege management, host status,
SQL-script export, and import and export wizards.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}")
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n, breeze-icon-theme, fonts-dejavu-core, fonts-nanum")

include(CPack)
