#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the window need,
# and nothing when they are all present already.
set -euo pipefail

packages=(build-essential cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          qt6-base-dev qt6-qpa-plugins libgl-dev xvfb xauth clang-format python3 time xxd valgrind
          # headers compiled where they are used: the AVR toolchain
          gcc-avr avr-libc binutils-avr
          # bitmaps from real producers
          imagemagick python3-pil
          # the Windows build, cross-compiled and run under Wine
          g++-mingw-w64-x86-64-posix googletest wine64
          # packaging and its validators
          dpkg-dev fakeroot file lintian desktop-file-utils appstream groff-base bash-completion)
if [ "${KESTRIN_WITH_CLANG:-0}" = 1 ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
