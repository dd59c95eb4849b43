#!/usr/bin/env bash
# Builds the example firmware (examples/avr-firmware) with CMake against a
# kestrin-convert package, and checks what a firmware developer relies on:
# the headers are made and compile for the ATmega328P, two headers with their
# own array names link into one program, a second build does nothing, and a
# touched bitmap regenerates its headers (only those) and relinks; the each
# style with words and mono1 pages build as well.
#
# Usage: avr-firmware-check.sh EXAMPLE_SOURCE KESTRIN_BUILD [installed]
# With "installed" the build is installed into a scratch prefix and the
# package found there (first build only); otherwise it comes from the build tree.
# Exit 77 (skipped) when avr-g++ is not installed.
set -euo pipefail

example_source=$(cd "$1" && pwd)
kestrin_build=$(cd "$2" && pwd)
package_from=${3:-build-tree}

if ! command -v avr-g++ >/dev/null || ! command -v avr-nm >/dev/null; then
    echo "avr-g++ or avr-nm is not installed: skipped"
    exit 77
fi

# shellcheck source-path=SCRIPTDIR source=example-build.sh
source "$(dirname "${BASH_SOURCE[0]}")/example-build.sh"
copy_project "$example_source"

if [[ $package_from == installed ]]; then
    "$cmake" --install "$kestrin_build" --prefix "$work/prefix" >/dev/null
    package=(-DCMAKE_PREFIX_PATH="$work/prefix")
else
    package=(-DKestrinConvert_DIR="$kestrin_build")
fi

# A SOURCE_DATE_EPOCH present when the project is configured reaches every
# run of the tool, even when the build itself runs without it.
SOURCE_DATE_EPOCH=86400 "$cmake" -S "$work/src" -B "$work/build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$work/src/avr-gcc-toolchain.cmake" "${package[@]}" >/dev/null
unset SOURCE_DATE_EPOCH

output=$(build) || { echo "$output"; fail "first build"; }
grep -q 'Converting bitmaps into images/logo.h' <<<"$output" || fail "logo.h not generated"
grep -q 'Converting bitmaps into images/icons.h' <<<"$output" || fail "icons.h not generated"
grep -q 'Converting bitmaps into images/panel.h' <<<"$output" || fail "panel.h not generated"
grep -q 'Converting bitmaps into images/oled.h' <<<"$output" || fail "oled.h not generated"
grep -q 'Converting bitmaps into images/epaper.h' <<<"$output" || fail "epaper.h not generated"
grep -q 'CREATED :  01/02/70 \*/' "$work/build/images/logo.h" ||
    fail "SOURCE_DATE_EPOCH did not reach the tool"

# Both arrays are in the program, each with its full size.
symbols=$(avr-nm -C -S "$work/build/firmware.elf")
grep -Eq '^[0-9a-f]+ 00000100 [tTrRdD] logo$' <<<"$symbols" || fail "logo[1][256] not in the program"
grep -Eq '^[0-9a-f]+ 00000010 [tTrRdD] icons$' <<<"$symbols" || fail "icons[2][8] not in the program"
grep -Eq '^[0-9a-f]+ 00000100 [tTrRdD] panel_logo$' <<<"$symbols" || fail "panel_logo[128] words not in the program"
grep -Eq '^[0-9a-f]+ 00000080 [tTrRdD] panel_heart$' <<<"$symbols" || fail "panel_heart[64] words not in the program"
grep -Eq '^[0-9a-f]+ 00000010 [tTrRdD] oled$' <<<"$symbols" || fail "oled[2][8] pages not in the program"
for plane in black color; do
    grep -Eq "^[0-9a-f]+ 00000008 [tTrRdD] epaper_heart_$plane\$" <<<"$symbols" ||
        fail "epaper_heart_$plane[8] not in the program"
done

if [[ $package_from == installed ]]; then
    echo "example firmware: built against the installed package"
    exit 0
fi

expect_nothing_rebuilt

# A bitmap newer than the header, by the file system's own clock.
touch_newer_than "$work/src/images/star.bmp" "$work/build/images/icons.h"
output=$(build) || { echo "$output"; fail "build after touching a bitmap"; }
grep -q 'Converting bitmaps into images/icons.h' <<<"$output" || fail "icons.h not regenerated"
grep -q 'Converting bitmaps into images/logo.h' <<<"$output" && fail "logo.h regenerated as well"
grep -q 'Linking' <<<"$output" || fail "not relinked"
[[ $work/build/firmware.elf -nt $work/stamp ]] || fail "firmware.elf not rewritten"
echo "example firmware: built, rebuilt nothing, regenerated and relinked after a touch"
