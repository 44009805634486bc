target_sources(tevra_grid PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/GridScopeGuard.h
  ${CMAKE_CURRENT_LIST_DIR}/SortDialog.h ${CMAKE_CURRENT_LIST_DIR}/SortDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColumnSort.h ${CMAKE_CURRENT_LIST_DIR}/ColumnSort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColumnChooser.h ${CMAKE_CURRENT_LIST_DIR}/ColumnChooser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GridTools.h ${CMAKE_CURRENT_LIST_DIR}/GridTools.cpp
)
