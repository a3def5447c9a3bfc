# Installing: the two programs, the pictures and help page the editor reads at
# run time (under <prefix>/share/morvex2), a desktop entry and the icon.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/images DESTINATION ${MORVEX_DATA_SUBDIR})
file(GLOB morvex_help_pages ${CMAKE_SOURCE_DIR}/resources/help/*.html)
if(morvex_help_pages)
    install(FILES ${morvex_help_pages} DESTINATION ${MORVEX_DATA_SUBDIR}/help)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/resources/app/morvex2.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/app/morvex2-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME morvex2.png)
install(FILES ${CMAKE_SOURCE_DIR}/resources/app/morvex2-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME morvex2.png)
install(FILES ${CMAKE_SOURCE_DIR}/resources/app/morvex2.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/examples/Mission.ini DESTINATION ${MORVEX_DATA_SUBDIR}/examples)

set(CPACK_PACKAGE_NAME "morvex2")
set(CPACK_PACKAGE_VENDOR "The Morvex2 developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Editor for the mission script file of Grand Theft Auto (1997)")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Morvex2 developers <morvex2@users.noreply.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The platform plugins and libpng are loaded at run time, so shlibdeps cannot
# see them. The windows are laid out for Arial's metrics, which Liberation Sans
# has.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
if(MORVEX_PNG_SONAME)
    if(NOT MORVEX_PNG_PACKAGE)
        set(MORVEX_PNG_PACKAGE libpng16-16)
    endif()
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${MORVEX_PNG_PACKAGE}")
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
include(CPack)
