# What the Debian package and the Windows folder both hold besides the programs: the statement
# scripts for installations that create the tables by script, and the guide with its pictures.
function(tevra_install_scripts_and_guide sql_destination guide_destination)
  install(FILES store/sql/runregister_db2.sql store/sql/runregister_oracle.sql store/sql/runregister_sqlite.sql
                store/sql/confirmations_db2.sql store/sql/confirmations_oracle.sql store/sql/confirmations_sqlite.sql
                store/sql/settings_db2.sql store/sql/settings_oracle.sql store/sql/settings_sqlite.sql
                store/sql/keptfiles_db2.sql store/sql/keptfiles_oracle.sql store/sql/keptfiles_postgres.sql
                store/sql/keptfiles_sqlite.sql
                store/sql/worktables_db2.sql store/sql/worktables_oracle.sql store/sql/worktables_postgres.sql
                store/sql/worktables_sqlite.sql demo/schema_postgres.sql
          DESTINATION ${sql_destination})
  install(FILES README.md DESTINATION ${guide_destination})
  install(DIRECTORY docs/ DESTINATION ${guide_destination}/docs FILES_MATCHING PATTERN "*.png")
endfunction()
