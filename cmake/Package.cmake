# The man page, the package's documents and the Debian package (cpack -G DEB, see
# scripts/package). CPack builds the package from the same install rules as a plain
# `cmake --install`, so both install the same game; dpkg-shlibdeps finds the libraries it needs.

configure_file(desktop/velmora.6.in velmora.6 @ONLY)
file(WRITE ${CMAKE_BINARY_DIR}/changelog "${VELMORA_NEWS_CHANGELOG}")
find_program(GZIP gzip REQUIRED)
# -n: no name or time stamp inside, so that the same sources make the same package.
add_custom_command(OUTPUT velmora.6.gz changelog.gz
  COMMAND ${GZIP} -9nkf velmora.6 changelog
  DEPENDS ${CMAKE_BINARY_DIR}/velmora.6 ${CMAKE_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_target(velmora_docs ALL DEPENDS velmora.6.gz changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/velmora.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES desktop/copyright ${CMAKE_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Orbisk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "physics puzzle game: slide over matching gems")
set(CPACK_PACKAGE_DESCRIPTION "Gems drop into the field and lie there as real, tumbling bodies. Slide
over neighbouring gems of one kind to collect them, meet every goal of the
level before the hourglass runs out, and earn up to three stars for the time
you have left.
.
Bombs, rockets, rocks, chains and frozen stones change the play from level
to level, and a map of three chapters leads through eighty-four levels. Play
with the mouse, the keyboard or a gamepad, in a window of any size or full
screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageStrip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VELMORA_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, so not found by dpkg-shlibdeps: the fonts the package leaves out, and the programs
# that open addresses and show the daily reminder.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, libnotify-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
