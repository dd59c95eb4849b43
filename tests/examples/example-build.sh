# shellcheck shell=bash
# What the checks that build an example project with CMake share; sourced by
# them after `set -euo pipefail`. CMAKE names the cmake to use.

cmake=${CMAKE:-cmake}

# A scratch folder holding a copy of the project as $work/src, removed when
# the check ends.
copy_project() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp -r "$1" "$work/src"
    export LC_ALL=C
}

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

build() {
    "$cmake" --build "$work/build" 2>&1
}

expect_nothing_rebuilt() {
    output=$(build) || { echo "$output"; fail "second build"; }
    if grep -Eq 'Converting|Building|Linking' <<<"$output"; then
        echo "$output"
        fail "a second build without changes did work"
    fi
}

# Touches `picture` until the file system's own clock makes it newer than
# `made`; $work/stamp marks the moment before, for what is rebuilt after.
touch_newer_than() {
    local picture=$1 made=$2
    touch "$work/stamp"
    until [[ $picture -nt $made ]]; do
        sleep 0.01
        touch "$picture"
    done
}
