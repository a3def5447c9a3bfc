# The shell's small windows: map properties, program code, about.
# Their pure models live in morvex_shell_core (no Qt GUI).
include(${CMAKE_CURRENT_LIST_DIR}/shell_core.cmake)

add_library(morvex_shell_dialogs STATIC
    ${CMAKE_CURRENT_LIST_DIR}/map_properties_dialog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_code_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/about_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogs.qrc
)
target_include_directories(morvex_shell_dialogs PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(morvex_shell_dialogs PUBLIC morvex_shell_core morvex_session morvex_widgets Qt6::Widgets)
target_compile_definitions(morvex_shell_dialogs PUBLIC MORVEX_VERSION="${PROJECT_VERSION}")
