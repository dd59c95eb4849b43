# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, package g++-mingw-w64-x86-64-posix):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The programs are linked statically, so they run without the compiler's DLLs
# beside them, on Windows or under Wine; the window alone takes the compiler's
# runtime as DLLs, those that Qt's DLLs take (window/CMakeLists.txt). With
# -DKESTRIN_WINDOWS_QT=PREFIX (scripts/build-windows-qt.sh prints it) the
# window is built too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KESTRIN_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTRIN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTRIN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTRIN_MINGW_PREFIX}-windres)

# The picture libraries of kestrin-convert, made static for Windows by
# scripts/build-windows-picture-libs.sh.
include(${CMAKE_CURRENT_LIST_DIR}/picture-libs-prefix.cmake)

set(CMAKE_FIND_ROOT_PATH ${KESTRIN_PICTURE_LIBS_PREFIX} /usr/${KESTRIN_MINGW_PREFIX})

# Qt for Windows, as scripts/build-windows-qt.sh prints its prefix: the
# window's build. Its moc, rcc and uic are the build machine's, of the same
# version (Debian's qt6-base-dev).
if(KESTRIN_WINDOWS_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${KESTRIN_WINDOWS_QT})
  list(APPEND CMAKE_PREFIX_PATH ${KESTRIN_WINDOWS_QT})
  set(QT_HOST_PATH /usr)
  execute_process(COMMAND gcc -print-multiarch OUTPUT_VARIABLE kestrin_host_multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${kestrin_host_multiarch}/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests and other programs built here run under Wine when it is installed.
find_program(KESTRIN_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KESTRIN_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTRIN_WINE})
endif()
