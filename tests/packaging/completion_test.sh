#!/usr/bin/env bash
# The bash completion of kestrin-convert, driven as bash drives it: options,
# format names after -f/--format, bitmaps for arguments, any file after -o.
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
touch logo.bmp SPLASH.BMP notes.txt sprites/a.bmp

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

expect "kestrin-convert --" --binary --header --mono --color --format --invert --output \
    --array-name --files-from --keep-going --quiet --help --version
expect "kestrin-convert --fi" --files-from
expect "kestrin-convert -f " rgb888 grey8 rgb565 rgb565le rgb332 mono1
expect "kestrin-convert --format rgb5" rgb565 rgb565le
expect "kestrin-convert --format=m" mono1
expect "kestrin-convert " logo.bmp SPLASH.BMP sprites
expect "kestrin-convert -m sprites/" sprites/a.bmp
expect "kestrin-convert -o " logo.bmp SPLASH.BMP notes.txt sprites
expect "kestrin-convert --files-from n" notes.txt

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "completion: all cases passed"
