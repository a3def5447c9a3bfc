# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers (the
# POSIX-thread ones, whose C++ runtime has std::thread and std::mutex).
#
# Used for building Qt itself (scripts/windows-qt.sh) and for building the
# program against that Qt (scripts/windows-build.sh). When MORVEX_MINGW_PREFIX
# names the folder Qt and libpng were installed into, packages are found there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
set(CMAKE_AR ${mingw_triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT MORVEX_MINGW_PREFIX AND DEFINED ENV{MORVEX_MINGW_PREFIX})
  set(MORVEX_MINGW_PREFIX "$ENV{MORVEX_MINGW_PREFIX}")
endif()
# try_compile projects see only the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MORVEX_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
if(MORVEX_MINGW_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${MORVEX_MINGW_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${MORVEX_MINGW_PREFIX}")
  # Qt's build tools (moc, rcc, uic) are the host's own, of the same version.
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
