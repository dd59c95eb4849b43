# Builds kestrin-convert's page module for WebAssembly with Debian's emscripten
# (make web):
#   cmake -S . -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten-web.cmake
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The picture libraries, made by scripts/build-web-picture-libs.sh.
include(${CMAKE_CURRENT_LIST_DIR}/picture-libs-prefix.cmake)
# giflib has no pkg-config file: FindGIF is told where it is.
if(NOT CMAKE_PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE")
  set(GIF_INCLUDE_DIR ${KESTRIN_PICTURE_LIBS_PREFIX}/include CACHE PATH "giflib's headers")
  set(GIF_LIBRARY ${KESTRIN_PICTURE_LIBS_PREFIX}/lib/libgif.a CACHE FILEPATH "giflib")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${KESTRIN_PICTURE_LIBS_PREFIX})

# The engine reports failed file operations by exceptions, which emscripten
# leaves out unless asked.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
# Its configuration's probes run under Node, whose own fetch trips
# emscripten's loader.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch")

# emscripten's tools are Node programs that take their modules from Debian's
# folder, which a Node from elsewhere does not search: every compile and link
# gets it, also when the build is started by hand.
if(DEFINED ENV{NODE_PATH})
  set(KESTRIN_NODE_PATH $ENV{NODE_PATH})
else()
  set(KESTRIN_NODE_PATH /usr/share/nodejs)
endif()
foreach(language C CXX)
  set(CMAKE_${language}_COMPILER_LAUNCHER env NODE_PATH=${KESTRIN_NODE_PATH})
  set(CMAKE_${language}_LINKER_LAUNCHER env NODE_PATH=${KESTRIN_NODE_PATH})
endforeach()
