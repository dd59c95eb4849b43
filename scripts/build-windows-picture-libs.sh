#!/usr/bin/env bash
# Builds the picture libraries of kestrin-convert (libspng, libjpeg-turbo's
# TurboJPEG, giflib, and liblz4 for LVGL's LZ4 images) for 64-bit Windows with Debian's MinGW-w64, as static
# libraries, from Debian's own source packages: the version of the installed
# -dev package, or the newest the machine's archives offer when that one has
# gone. zlib is Debian's libz-mingw-w64-dev.
#
# Everything lives in BUILD_DIR/picture-libs: apt's lists, the sources, the
# builds and the prefix that cmake/mingw-w64-x86_64.cmake looks in. A library
# whose stamp names the wanted version is not fetched or built again.
#
# Usage: scripts/build-windows-picture-libs.sh BUILD_DIR
set -euo pipefail

[ $# -eq 1 ] || {
    echo "usage: $0 BUILD_DIR" >&2
    exit 64
}
here=$(cd "$(dirname "$0")" && pwd)
toolchain=$here/../cmake/mingw-w64-x86_64.cmake
root=$(realpath -m "$1")/picture-libs
prefix=$root/prefix
host=x86_64-w64-mingw32
jobs=$(nproc 2>/dev/null || echo 2)

# source package, the -dev package whose version is wanted
libraries=("libspng libspng-dev" "libjpeg-turbo libturbojpeg0-dev" "giflib libgif-dev"
           "lz4 liblz4-dev")

say() { echo "picture-libs: $*"; }
# shellcheck source=debian-source-libs.sh
source "$here/debian-source-libs.sh"

# What a library's build depends on beyond its version: libjpeg-turbo takes
# its SIMD code where nasm is installed, and is built again when that changes.
flavour_of() {
    if [ "$1" = libjpeg-turbo ] && command -v nasm >/dev/null; then
        echo " simd"
    fi
}

cross_cmake() {
    cmake -S "$1" -B "$2" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${@:3}" >/dev/null
}

# Compiles the named C files of TREE into the static library NAME.
archive() {
    local name=$1 tree=$2 build=$root/build/$1
    shift 2
    rm -rf "$build"
    mkdir -p "$build" "$prefix/lib" "$prefix/include"
    local file object objects=()
    for file in "$@"; do
        object=$build/$(basename "${file%.c}").o
        "$host-gcc-posix" -O2 -std=gnu99 -Wall -c "$tree/$file" -o "$object"
        objects+=("$object")
    done
    rm -f "$prefix/lib/lib$name.a"
    "$host-ar" rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

build_libspng() {
    local tree=$1 build=$root/build/libspng
    rm -rf "$build"
    # 0.7.3's CMakeLists does not configure without its shared library (it sets
    # that target's include folder in the static branch): configure both and
    # build only the static one.
    cross_cmake "$tree" "$build" -DSPNG_SHARED=ON -DSPNG_STATIC=ON -DBUILD_EXAMPLES=OFF
    cmake --build "$build" -j "$jobs" --target spng_static >/dev/null
    install -D -m 644 "$build/libspng_static.a" "$prefix/lib/libspng_static.a"
    install -D -m 644 "$tree/spng/spng.h" "$prefix/include/spng.h"
    # zlib beside it, so that a search of the prefix's folder for -lz finds
    # the static library, not the import library beside it in MinGW's own.
    ln -sf "/usr/$host/lib/libz.a" "$prefix/lib/libz.a"
    # The static library's users must not import spng's functions from a DLL.
    write_pc spng "PNG decoding and encoding library" "$(upstream "$2")" \
        "-L\${libdir} -lspng_static -lz" "-I\${includedir} -DSPNG_STATIC"
}

build_libjpeg_turbo() {
    local tree=$1 build=$root/build/libjpeg-turbo simd=OFF
    if [ -n "$(flavour_of libjpeg-turbo)" ]; then
        simd=ON
        say "libjpeg-turbo with its SIMD code (nasm)"
    else
        say "libjpeg-turbo without its SIMD code: nasm is not installed"
    fi
    rm -rf "$build"
    cross_cmake "$tree" "$build" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON \
        -DWITH_JAVA=OFF -DWITH_SIMD=$simd -DCMAKE_SYSTEM_PROCESSOR=AMD64
    cmake --build "$build" -j "$jobs" --target turbojpeg-static >/dev/null
    install_turbojpeg "$build" "$tree"
}

build_libraries
