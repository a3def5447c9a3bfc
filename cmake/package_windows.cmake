# The Windows package: one zip whose folder holds the two programs with every
# DLL they load (Qt, its windows platform plugin and style, the MinGW C++
# runtime), the pictures, help page and sample mission beside them, and the
# licence texts. The editor finds its pictures beside morvex2.exe.
set_target_properties(morvex2 PROPERTIES WIN32_EXECUTABLE ON)

# (The programs themselves go to CMAKE_INSTALL_BINDIR, which is the top
# folder here.)
install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)

# The compiler's own runtime DLLs, wherever this compiler keeps them, without
# their debugging symbols (libstdc++ is 24 MB with them, 2 MB without).
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
    message(FATAL_ERROR "The compiler does not know where ${dll} is")
  endif()
  file(COPY ${dll_path} DESTINATION ${CMAKE_BINARY_DIR}/runtime)
  execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded ${CMAKE_BINARY_DIR}/runtime/${dll} RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "${CMAKE_STRIP} failed on ${dll}")
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/runtime/${dll} DESTINATION .)
endforeach()

install(DIRECTORY ${CMAKE_SOURCE_DIR}/images DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/resources/help/morvex2_help.html DESTINATION help)
install(FILES ${CMAKE_SOURCE_DIR}/examples/Mission.ini DESTINATION examples)
install(FILES ${CMAKE_SOURCE_DIR}/resources/windows/README-windows.txt DESTINATION .)

# Licence texts: Qt's and libpng's (which scripts/windows-qt.sh keeps with
# them), and those of the MinGW-w64 runtime and GCC's runtime libraries.
file(GLOB qt_licence_texts ${MORVEX_MINGW_PREFIX}/licenses/*)
install(FILES ${qt_licence_texts} DESTINATION licenses)
foreach(doc gcc-mingw-w64-base mingw-w64-common)
  if(EXISTS /usr/share/doc/${doc}/copyright)
    install(FILES /usr/share/doc/${doc}/copyright DESTINATION licenses RENAME ${doc}-copyright.txt)
  endif()
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME "morvex2")
set(CPACK_PACKAGE_VENDOR "The Morvex2 developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME "morvex2-${PROJECT_VERSION}-windows-x64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
