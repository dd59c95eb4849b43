#!/usr/bin/env bash
# kestrin-convert's LVGL C files beside its own rgb565 header of the same
# picture, in the same run: a 700 x 590 photo as an RGB565 C file, target
# 1.3x; with alpha as an ARGB8888 C file, which holds twice the bytes, for
# information; and that photo to I8 with Floyd-Steinberg beside
# ImageMagick's -colors 256 -dither FloydSteinberg, target 2x. Each target
# missed prints a line that starts with "MISSED".
set -euo pipefail
build=${1:-build}
convert=$build/cli/kestrin-convert
# shellcheck source-path=SCRIPTDIR source=bench-common.sh
source "$(dirname "$0")/bench-common.sh"
photo 11 --rgba "$work/alpha.png" --rgb "$work/photo.png"

echo "LVGL C files of a 700 x 590 photo beside the rgb565 header of it"
echo "(target <= 1.30 for RGB565; ARGB8888 holds twice the bytes, for information):"
printf '%-34s%11s%11s%7s\n' "image" "lvgl ms" "header ms" "ratio"
missed=()
for case in "photo.png RGB565" "alpha.png ARGB8888"; do
    read -r picture cf <<<"$case"
    header_us=$(best 7 "$convert" -q -f rgb565 -o "$work/h.h" "$work/$picture")
    lvgl_us=$(best 7 "$convert" -q --lvgl 9 -o "$work/l.c" "$work/$picture")
    grep -q "LV_COLOR_FORMAT_$cf," "$work/l.c" || { echo "the C file is not $cf" >&2; exit 1; }
    ratio=$("$python" -c "print(f'{$lvgl_us / $header_us:.2f}')")
    printf '%-34s%11s%11s%7s\n' "$cf C file ($picture)" "$(ms "$lvgl_us")" "$(ms "$header_us")" "$ratio"
    if [ "$cf" != RGB565 ] ||
        "$python" -c "import sys; sys.exit(0 if $lvgl_us / $header_us <= 1.30 else 1)"; then :; else
        missed+=("MISSED: the LVGL $cf C file at ${ratio}x the rgb565 header (target <= 1.30x)")
    fi
done

if command -v convert >/dev/null; then
    i8_us=$(best 7 "$convert" -q --lvgl 9 --cf I8 --dither floyd-steinberg -b -o "$work/i8.bin" \
        "$work/photo.png")
    magick_us=$(best 7 convert "$work/photo.png" -dither FloydSteinberg -colors 256 "$work/m.png")
    ratio=$("$python" -c "print(f'{$i8_us / $magick_us:.2f}')")
    echo
    echo "I8 with Floyd-Steinberg:           $(ms "$i8_us") ms"
    echo "ImageMagick -colors 256 -dither:   $(ms "$magick_us") ms"
    echo "ratio (target <= 2.00):            $ratio"
    if ! "$python" -c "import sys; sys.exit(0 if $i8_us / $magick_us <= 2.0 else 1)"; then
        missed+=("MISSED: I8 with Floyd-Steinberg at ${ratio}x ImageMagick (target <= 2.00x)")
    fi
fi
for line in "${missed[@]}"; do
    echo "$line"
done
