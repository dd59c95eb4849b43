#!/usr/bin/env bash
# The bash completion of kestrin-convert, driven as bash drives it: options,
# the values of the options that take names, pictures for arguments, any file
# after -o.
# Usage: completion_test.sh COMPLETION_FILE
set -uo pipefail

completion="$1"
# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sprites
touch logo.bmp SPLASH.BMP notes.txt sprites/a.bmp photo.jpg icon.PNG anim.gif

failures=0

# Completes the command line `$1` (the cursor at its end) and compares the
# sorted candidates with the remaining arguments.
expect() {
    local line="$1"
    shift
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$line"
    COMP_POINT=${#line}
    COMPREPLY=()
    _kestrin_convert kestrin-convert "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got expected
    got="$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')"
    expected="$(printf '%s\n' "$@" | sort | tr '\n' ' ')"
    if [[ $got != "$expected" ]]; then
        echo "FAIL: '$line'"
        echo "  expected: $expected"
        echo "  got:      $got"
        failures=$((failures + 1))
    fi
}

expect "kestrin-convert --" --binary --header --output --array-name --style --words --mono \
    --color --format --panel --invert --bit-order --pages --palette --palette-colors --background \
    --frames --rotate --flip --resize --fit --filter --gamma-resize --threshold --dither --preview \
    --preview-scale --lvgl --cf --premultiply --stride-align --compress --color-depth --files-from \
    --keep-going --dry-run --quiet --help \
    --list-options --version
expect "kestrin-convert --fi" --files-from --filter --fit
expect "kestrin-convert --d" --dither --dry-run
expect "kestrin-convert -f " rgb888 grey8 rgb565 rgb565le rgb332 mono1 grey4 grey2 alpha8 \
    alpha1 file index1 index2 index4 index8
expect "kestrin-convert --palette " rgb565 rgb888
expect "kestrin-convert --panel " bw bwr bwy bwry acep7 spectra6
expect "kestrin-convert --panel bw" bw bwr bwy bwry
expect "kestrin-convert --palette-colors " 
expect "kestrin-convert --format rgb5" rgb565 rgb565le
expect "kestrin-convert --format=m" mono1
expect "kestrin-convert --dither f" floyd-steinberg
expect "kestrin-convert --style " arduino c each xbm
expect "kestrin-convert --lvgl " 9 8
expect "kestrin-convert --lvgl 9 --cf I" I1 I2 I4 I8 INDEXED_1BIT INDEXED_2BIT INDEXED_4BIT \
    INDEXED_8BIT
expect "kestrin-convert --compress " none rle lz4
expect "kestrin-convert --color-depth=1" 16 16swap
expect "kestrin-convert --rotate=2" 270
expect "kestrin-convert --resize " 
expect "kestrin-convert --stride-align " 1 2 4 8 16 32 64
expect "kestrin-convert --list-options " 
expect "kestrin-convert " logo.bmp SPLASH.BMP photo.jpg icon.PNG anim.gif sprites
expect "kestrin-convert -m sprites/" sprites/a.bmp
expect "kestrin-convert -o " logo.bmp SPLASH.BMP notes.txt photo.jpg icon.PNG anim.gif sprites
expect "kestrin-convert --files-from n" notes.txt
expect "kestrin-convert --preview " icon.PNG sprites

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "completion: all cases passed"
