#!/usr/bin/env bash
# Builds the small LVGL project (tests/examples/lvgl-image) with CMake
# against kestrin-convert's build tree, and checks what an LVGL developer
# relies on: kestrin_add_lvgl_image makes the C files at build time and adds
# them to the target, the descriptors carry the names, versions, formats and
# options asked for, a second build does nothing, and a touched picture
# makes its C files again (only those) and relinks.
#
# Usage: lvgl-image-check.sh PROJECT_SOURCE KESTRIN_BUILD
set -euo pipefail

project_source=$(cd "$1" && pwd)
kestrin_build=$(cd "$2" && pwd)
# shellcheck source-path=SCRIPTDIR source=example-build.sh
source "$(dirname "${BASH_SOURCE[0]}")/example-build.sh"
copy_project "$project_source"

"$cmake" -S "$work/src" -B "$work/build" -G "Unix Makefiles" \
    -DKestrinConvert_DIR="$kestrin_build" >/dev/null

output=$(build) || { echo "$output"; fail "first build"; }
for image in logo icons old; do
    grep -q "Converting pictures into the LVGL image $image.c" <<<"$output" ||
        fail "$image.c not generated"
done
shown=$("$work/build/show")
expected="logo: LVGL 9 cf 0x12 flags 0x00 11x3 stride 22, 66 bytes
icons_odd: LVGL 9 cf 0x09 flags 0x09 11x3 stride 8, ICONS_ODD bytes
icons_tall: LVGL 9 cf 0x09 flags 0x09 5x10 stride 4, ICONS_TALL bytes
old: LVGL 8 cf 4 5x10, 100 bytes"
# The compressed sizes are the encoder's; the rest is fixed by the layout.
shown_fixed=$(sed -E 's/stride ([0-9]+), [0-9]+ bytes$/stride \1, N bytes/' <<<"$shown")
expected_fixed=$(sed -E 's/stride ([0-9]+), [A-Z0-9_]+ bytes$/stride \1, N bytes/' <<<"$expected")
[[ $shown_fixed == "$expected_fixed" ]] || fail "the program shows
$shown
expected
$expected"

expect_nothing_rebuilt

touch_newer_than "$work/src/images/tall.bmp" "$work/build/old.c"
output=$(build) || { echo "$output"; fail "build after touching a picture"; }
grep -q 'LVGL image old.c' <<<"$output" || fail "old.c not made again"
grep -q 'LVGL image icons.c' <<<"$output" || fail "icons.c not made again"
grep -q 'LVGL image logo.c' <<<"$output" && fail "logo.c made again as well"
[[ $work/build/show -nt $work/stamp ]] || fail "the program was not linked again"
echo "LVGL images: built, rebuilt nothing, made again and relinked after a touch"
