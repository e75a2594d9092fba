# The Debian package (scripts/package.sh: cpack -G DEB in the build folder). It installs under
# /usr what `cmake --install` installs. Its dependencies are the run-time packages only: the
# libraries the program links are found by dpkg-shlibdeps; the rest are what it loads or uses
# without linking (the Qt platform and SVG plugins, the toolkit's translations, the icon theme,
# the fixed-pitch and Korean fonts). The maintainer and the copyright file's holder and license
# are cache values (HALVORA_MAINTAINER, HALVORA_COPYRIGHT, HALVORA_LICENSE_NAME/_TEXT).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME halvora)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# The maintainer: the project's name with an address that reaches whoever builds the package
# (DEBEMAIL, as Debian's own tools take it, else the source tree's git address, else the
# builder's user and host). Set HALVORA_MAINTAINER to name another.
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(halvora_mail "$ENV{DEBEMAIL}")
else()
  execute_process(COMMAND git -C "${CMAKE_SOURCE_DIR}" config user.email
    OUTPUT_VARIABLE halvora_mail OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(halvora_mail STREQUAL "")
    cmake_host_system_information(RESULT halvora_host QUERY FQDN)
    set(halvora_mail "$ENV{USER}@${halvora_host}")
  endif()
endif()
set(HALVORA_MAINTAINER "Halvora for MySQL maintainers <${halvora_mail}>" CACHE STRING
  "Maintainer of the Debian package: name <address>")
set(HALVORA_COPYRIGHT "2026 Halvora for MySQL maintainers" CACHE STRING
  "Copyright line of the package's copyright file")
set(HALVORA_LICENSE_NAME "proprietary" CACHE STRING "License short name in the package's copyright file")
set(HALVORA_LICENSE_TEXT
  "No licence to copy, change or pass on this program has been granted; all rights are reserved by the copyright holders."
  CACHE STRING "License text in the package's copyright file (one paragraph)")

set(CPACK_PACKAGE_VENDOR "Halvora for MySQL maintainers")
set(CPACK_PACKAGE_CONTACT "${HALVORA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for MySQL and MariaDB servers")
set(CPACK_PACKAGE_DESCRIPTION
  "Up to four server sessions in one window, an object browser, SQL editors
with a result grid per statement, table windows and a table designer, user
and privilege management, host status, SQL-script export, and import and
export wizards.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}")
# What the program loads without linking it: the SVG icon engine and image plug-ins, the
# toolkit's translations, the icon theme and the fonts. (The display plug-in comes with the
# linked libqt6gui6.)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6svg6, qt6-translations-l10n, breeze-icon-theme, fonts-dejavu-core, fonts-nanum")

# Debian's policy files: the copyright file and the changelog (compressed with the most
# compression and no time stamp, so that the same source gives the same package).
set(halvora_doc "${CMAKE_BINARY_DIR}/package-doc")
configure_file("${CMAKE_SOURCE_DIR}/desktop/debian/copyright.in" "${halvora_doc}/copyright" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/desktop/debian/changelog.in" "${halvora_doc}/changelog" @ONLY)
add_custom_command(OUTPUT "${halvora_doc}/changelog.gz"
  COMMAND gzip -9nfk "${halvora_doc}/changelog"
  DEPENDS "${halvora_doc}/changelog"
  COMMENT "Compressing the package's changelog")
add_custom_target(halvora_package_doc ALL DEPENDS "${halvora_doc}/changelog.gz")
install(FILES "${halvora_doc}/copyright" "${halvora_doc}/changelog.gz" DESTINATION share/doc/halvora)

include(CPack)
