# cpack: the Debian package kestrun_<version>_amd64.deb of the installed tree (see
# Install.cmake) under /usr. Library dependencies come from dpkg-shlibdeps; the
# programs also need GNU Go and a CJK font, which no library link shows.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrun)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrun developers")
set(CPACK_PACKAGE_CONTACT "The Kestrun developers <kestrun@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Go game against GNU Go or over the network, and an English-Chinese dictionary")
# One string: the pieces of a list would be joined with semicolons.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Kestrun plays Go on boards of 9 to 19 lines against the GNU Go engine,\n"
    "against a person at the same computer or against another Kestrun over the\n"
    "network; GNU Go referees every game. Loomvale is an English-Chinese /\n"
    "Chinese-English dictionary that looks words up as they are typed.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # kestrun_<version>_<architecture>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Only what no library link shows: dpkg-shlibdeps adds every linked library itself.
# libcurl4 is opened at run time, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "gnugo, fonts-wqy-zenhei, qt6-wayland, libcurl4")
# Qt's own translations give its standard buttons the interface's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
# The directory service's options are the administrator's: kept on upgrades.
file(WRITE ${CMAKE_BINARY_DIR}/package-control/conffiles "/etc/default/kestrun-directory\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/package-control/conffiles)
# Compressed manual pages, a changelog, the copyright file (debian/copyright) and
# lintian's overrides (debian/lintian-overrides), as Debian asks.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageFinish.cmake)
set(CPACK_KESTRUN_DEBIAN ${CMAKE_SOURCE_DIR}/debian)
# libquennel.so is private to the programs beside it (they find it by their run path),
# so the package needs no ldconfig: the scripts cpack writes for it come out again.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageWithoutLdconfig.cmake)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
