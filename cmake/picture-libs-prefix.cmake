# Included by the cross toolchain files: the picture libraries that
# scripts/build-*-picture-libs.sh make in the build folder, and pkg-config
# pointed there alone, since the build machine's own libraries are for Linux.
# A try_compile reads the toolchain file again in a scratch folder of its own
# (and in the same process), and must leave the project's setting alone.
if(NOT CMAKE_PROJECT_NAME STREQUAL "CMAKE_TRY_COMPILE")
  if(NOT KESTRIN_PICTURE_LIBS_PREFIX)
    set(KESTRIN_PICTURE_LIBS_PREFIX ${CMAKE_BINARY_DIR}/picture-libs/prefix)
  endif()
  set(ENV{PKG_CONFIG_LIBDIR} ${KESTRIN_PICTURE_LIBS_PREFIX}/lib/pkgconfig)
  unset(ENV{PKG_CONFIG_PATH})
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
endif()
