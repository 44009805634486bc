# The Windows program folder the operators copy (cmake --install, preset windows-folder): the
# programs, the Qt libraries, plug-ins (platform, SQLite and ODBC drivers, print support) and
# translations that Qt's deploy tool (windeployqt) puts beside them, the other libraries' DLLs
# from vcpkg, the statement scripts and the guide. Configuration files (ALIASES.INI, ...) go into
# the same folder.
install(TARGETS tevra tevra-demo
  RUNTIME_DEPENDENCIES
    PRE_EXCLUDE_REGEXES "api-ms-.*" "ext-ms-.*" "Qt6.*" # Qt's own come with the deploy tool
    POST_EXCLUDE_REGEXES ".*[Ss][Yy][Ss][Tt][Ee][Mm]32/.*"
    DIRECTORIES "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/bin"
  RUNTIME DESTINATION .)
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFiles.cmake)
tevra_install_scripts_and_guide(sql doc)
set(CMAKE_INSTALL_BINDIR .) # the deploy tool puts Qt beside the programs
qt_generate_deploy_app_script(TARGET tevra FILENAME_VARIABLE tevra_deploy_script)
install(SCRIPT ${tevra_deploy_script})
