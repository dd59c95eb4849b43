#!/usr/bin/env bash
# Builds the picture libraries of kestrin-convert (zlib, libspng,
# libjpeg-turbo's TurboJPEG, giflib, and liblz4 for LVGL's LZ4 images) for
# WebAssembly with Debian's emscripten, as static libraries, from Debian's own source packages in the version of
# the installed -dev package (or the newest the archives offer), as the
# Windows build does. emscripten's own zlib port is not used: it would be
# fetched into emscripten's cache, which Debian's package keeps read-only.
#
# Everything lives in BUILD_DIR/picture-libs; a library whose stamp names
# the wanted version is not fetched or built again.
#
# Usage: scripts/build-web-picture-libs.sh BUILD_DIR
set -euo pipefail

[ $# -eq 1 ] || {
    echo "usage: $0 BUILD_DIR" >&2
    exit 64
}
here=$(cd "$(dirname "$0")" && pwd)
root=$(realpath -m "$1")/picture-libs
prefix=$root/prefix
jobs=$(nproc 2>/dev/null || echo 2)
# emscripten's tools are Node programs that take their modules from Debian's
# folder, which a Node from elsewhere does not search.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cflags=(-O2 -fexceptions)

# source package, the -dev package whose version is wanted; zlib first, as
# libspng is built against it
libraries=("zlib zlib1g-dev" "libspng libspng-dev" "libjpeg-turbo libturbojpeg0-dev"
           "giflib libgif-dev" "lz4 liblz4-dev")

say() { echo "web-picture-libs: $*"; }
# shellcheck source=debian-source-libs.sh
source "$here/debian-source-libs.sh"

# What a library's build installs beyond its version: libjpeg-turbo gives
# libjpeg's interface too (a baseline JPEG a row at a time), and is built
# again where an older build gave TurboJPEG's alone.
flavour_of() {
    if [ "$1" = libjpeg-turbo ]; then
        echo " libjpeg"
    fi
}

# Compiles the named C files of TREE into the static library NAME.
archive() {
    local name=$1 tree=$2 build=$root/build/$1
    shift 2
    rm -rf "$build"
    mkdir -p "$build" "$prefix/lib" "$prefix/include"
    local file objects=()
    for file in "$@"; do
        objects+=("$build/$(basename "${file%.c}").o")
    done
    # emcc starts slowly: as many at once as there are cores.
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
        'out=$1/$(basename "${0%.c}").o; shift; emcc "$@" -c "$0" -o "$out"' "$tree/{}" "$build" \
        "${cflags[@]}" -I"$prefix/include"
    rm -f "$prefix/lib/lib$name.a"
    emar rcs "$prefix/lib/lib$name.a" "${objects[@]}"
}

build_zlib() {
    local tree=$1
    # The streams in memory that libspng takes; no gz* file functions.
    archive z "$tree" adler32.c compress.c crc32.c deflate.c infback.c inffast.c inflate.c \
        inftrees.c trees.c uncompr.c zutil.c
    install -m 644 "$tree/zlib.h" "$tree/zconf.h" "$prefix/include/"
}

build_libspng() {
    local tree=$1
    archive spng "$tree" spng/spng.c
    install -m 644 "$tree/spng/spng.h" "$prefix/include/spng.h"
    write_pc spng "PNG decoding and encoding library" "$(upstream "$2")" \
        "-L\${libdir} -lspng -lz" "-I\${includedir}"
}

build_libjpeg_turbo() {
    local tree=$1 build=$root/build/libjpeg-turbo
    rm -rf "$build"
    # Its configuration runs small programs, which take Node here.
    emcmake cmake -S "$tree" -B "$build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="${cflags[*]}" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="node;--no-experimental-fetch" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF \
        -DWITH_SIMD=OFF >/dev/null
    cmake --build "$build" -j "$jobs" --target turbojpeg-static >/dev/null
    install_turbojpeg "$build" "$tree"
    # TurboJPEG's static library holds libjpeg's functions, which the JPEG
    # decoder's row path calls: their headers, and a libjpeg.pc naming it.
    local header
    for header in jpeglib.h jmorecfg.h jerror.h; do
        install -m 644 "$tree/$header" "$prefix/include/$header"
    done
    install -m 644 "$build/jconfig.h" "$prefix/include/jconfig.h"
    write_pc libjpeg "libjpeg's interface, in TurboJPEG's static library" "$(upstream "$2")" \
        "-L\${libdir} -lturbojpeg" "-I\${includedir}"
}

build_libraries
