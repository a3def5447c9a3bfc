# The pure model of the Map Properties dialog (no Qt GUI), which the fuzz
# targets build without the windows.
add_library(morvex_shell_core STATIC
    ${CMAKE_CURRENT_LIST_DIR}/map_properties_model.cpp
)
target_include_directories(morvex_shell_core PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(morvex_shell_core PUBLIC morvex_document)
