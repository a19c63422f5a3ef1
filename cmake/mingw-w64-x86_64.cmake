# Cross-compiling for 64-bit Windows with Debian's mingw-w64. The -posix compilers carry
# std::thread; the default ones do not.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELMORA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VELMORA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${VELMORA_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${VELMORA_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_STRIP ${VELMORA_MINGW_TRIPLE}-strip CACHE FILEPATH "")

# The Windows Qt and libsodium built by scripts/build-win-deps.sh.
if(DEFINED ENV{VELMORA_WIN_CACHE})
  set(VELMORA_WIN_CACHE "$ENV{VELMORA_WIN_CACHE}")
else()
  set(VELMORA_WIN_CACHE "$ENV{HOME}/.cache/velmora-win")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_TRIPLE} ${VELMORA_WIN_CACHE}/qt ${VELMORA_WIN_CACHE}/sodium)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tools that run during the build (moc, rcc, uic) come from the host's Qt of the same version.
if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
endif()

# pkg-config finds only the Windows libraries.
set(ENV{PKG_CONFIG_LIBDIR} ${VELMORA_WIN_CACHE}/sodium/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
