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
install(FILES store/sql/runregister_db2.sql store/sql/runregister_oracle.sql store/sql/runregister_sqlite.sql
              store/sql/worktables_db2.sql store/sql/worktables_oracle.sql store/sql/worktables_postgres.sql
              store/sql/worktables_sqlite.sql demo/schema_postgres.sql
        DESTINATION sql)
install(FILES README.md DESTINATION doc)
install(DIRECTORY docs/ DESTINATION doc/docs FILES_MATCHING PATTERN "*.png")
set(CMAKE_INSTALL_BINDIR .) # the deploy tool puts Qt beside the programs
qt_generate_deploy_app_script(TARGET tevra FILENAME_VARIABLE tevra_deploy_script)
install(SCRIPT ${tevra_deploy_script})
