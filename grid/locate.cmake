target_sources(tevra_grid PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LocateDialog.h ${CMAKE_CURRENT_LIST_DIR}/LocateDialog.cpp
)
