#!/usr/bin/env bash
# Installs the Debian packages of the named sets that are missing, and does
# nothing when they are all present. Each set is complete on a fresh Debian 12
# by itself, so that a command costs only what it needs:
#   build   compiler, CMake, Qt 6, the picture libraries, what `make package`
#           calls: make build, make run, make package
#   test    build, GoogleTest, and every tool that a test of `make test` starts
#   ci      test, and what CI runs beyond it: the package's checks (lintian),
#           MinGW-w64 and Wine, the building of the Windows picture libraries
#           and Qt, the Windows folder and the window's run under Wine
#   bench   build, Google Benchmark and the tools the benchmarks time or start
#   fuzz    build, clang and its libFuzzer
#   format  build, clang-format
#   web     build, emscripten, chromium and Node with npm: make web and the
#           page's browser tests (playwright-core comes from web/package-lock.json)
# Usage: scripts/install-deps.sh [SET]...        (no SET: test)
#        scripts/install-deps.sh --list [SET]... (the packages, one a line)
set -euo pipefail

build=(build-essential cmake make pkg-config qt6-base-dev qt6-qpa-plugins libgl-dev
       libspng-dev libturbojpeg0-dev libgif-dev
       # libjpeg's scanline interface: large JPEGs decoded a row at a time
       libjpeg62-turbo-dev
       # LVGL's LZ4 images (--compress lz4)
       liblz4-dev
       # CPack's dependency search (dpkg-shlibdeps comes with build-essential)
       file)
test=("${build[@]}" libgtest-dev libgmock-dev valgrind
      # headers compiled where they are used
      gcc-avr avr-libc binutils-avr gcc-arm-none-eabi libnewlib-arm-none-eabi
      # bitmaps from real producers
      python3 python3-pil imagemagick
      # JPEGs with restart markers (cjpeg -restart), for the picture corpus
      libjpeg-turbo-progs
      # the install checked with the tools that read it
      desktop-file-utils appstream groff-base bash-completion
      # LVGL image checks: LZ4 blocks decoded, and LVGL's own PNG converter
      # (scripts/LVGLImage.py) run beside kestrin-convert
      python3-lz4 python3-png
      # the window started on a virtual display and driven as a user would
      xvfb xauth xdotool)
ci=("${test[@]}" lintian
    # the Windows build, cross-compiled and run under Wine; its picture
    # libraries built from Debian's sources (dpkg-source, libjpeg-turbo's SIMD)
    g++-mingw-w64-x86-64-posix googletest wine64 libz-mingw-w64-dev dpkg-dev nasm
    # Qt for Windows when its cache and archive are missing (scripts/build-windows-qt.sh),
    # the Windows folder's .zip, and the window started from it under Wine:
    # Liberation Sans for Windows' UI fonts, Wine's own fonts for its captions
    ninja-build zip unzip fonts-liberation2 fonts-wine)
# The window's benchmarks start under xvfb-run where there is no display;
# the quality benchmark measures with NumPy beside pngquant.
bench=("${build[@]}" libbenchmark-dev python3 python3-pil python3-numpy imagemagick pngquant time
       xxd xvfb xauth)
fuzz=("${build[@]}" clang libclang-rt-14-dev)
format=("${build[@]}" clang-format)
# The page's picture libraries come from Debian's sources (dpkg-source).
web=("${build[@]}" emscripten chromium nodejs dpkg-dev)
# Debian's npm, unless the installed Node brings its own (NodeSource's
# nodejs does, and conflicts with Debian's npm).
command -v npm >/dev/null || web+=(npm)

list=0
if [ "${1:-}" = --list ]; then
    list=1
    shift
fi
[ $# -gt 0 ] || set -- test

members() {
    local -n set="$1"
    printf '%s\n' "${set[@]}"
}
for set in "$@"; do
    case "$set" in
        build | test | ci | bench | fuzz | format | web) ;;
        *)
            echo "install-deps: unknown set '$set' (build, test, ci, bench, fuzz, format, web)" >&2
            exit 64
            ;;
    esac
done
mapfile -t packages < <(for set in "$@"; do members "$set"; done | sort -u)

if [ "$list" = 1 ]; then
    printf '%s\n' "${packages[@]}"
    exit 0
fi

mapfile -t missing < <(comm -23 <(printf '%s\n' "${packages[@]}") \
    <(dpkg-query -W -f='${db:Status-Status} ${Package}\n' "${packages[@]}" 2>/dev/null |
      awk '$1 == "installed" {print $2}' | sort -u))
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
