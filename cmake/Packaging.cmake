# The Debian package (cmake --build build --target package): the program and the demo in the
# program folder /opt/tevra (where ALIASES.INI and the other configuration files go), the demo
# report script, the statement scripts for the database, the guide, and a desktop entry.
install(TARGETS tevra tevra-demo RUNTIME DESTINATION opt/tevra)
install(PROGRAMS scripts/demo-report.sh DESTINATION opt/tevra/scripts)
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFiles.cmake)
tevra_install_scripts_and_guide(opt/tevra/sql usr/share/doc/tevra)
install(FILES packaging/tevra.desktop DESTINATION usr/share/applications)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tevra)
set(CPACK_PACKAGE_VENDOR "TEVRA")
set(CPACK_PACKAGE_CONTACT "TEVRA developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Periodic statistical report of a securities back office")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Libraries the programs link are found by dpkg-shlibdeps; Qt's database and platform plug-ins
# and the translations are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-odbc, qt6-qpa-plugins, unixodbc")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libsqliteodbc, odbc-postgresql")
include(CPack)
