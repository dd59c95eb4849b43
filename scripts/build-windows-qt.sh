#!/usr/bin/env bash
# Qt 6 (Core, Gui, Widgets, Test and the windows and offscreen platforms) for
# 64-bit Windows, which the window's Windows build links against: Debian's
# qt6-base source at the version of the installed qt6-base-dev (whose moc,
# rcc and uic it uses), cross-built with MinGW-w64 (posix threads) by
# scripts/qt6-windows/configure.sh and its toolchain file.
#
# A build costs 40-50 minutes on two cores, so its result is kept outside the
# clone, in CACHE_DIR/qt6-windows/KEY (CACHE_DIR is $KESTRIN_CACHE_DIR, or
# ~/.cache/kestrin), where every clone and CI find it. KEY is the first 16 hex
# digits of the SHA-256 of the versions of qt6-base-dev, the MinGW compiler
# and headers, one "package version" line each, then of the configuration and
# toolchain files: whatever changes the build changes the key. A cold cache is
# filled from the archive of the same build in ../shared/qt6-windows beside
# the repository (or $KESTRIN_QT_ARCHIVES) when one carries the key in its
# name, which takes seconds; otherwise Qt is built here.
#
# Prints the Qt prefix (the folder holding bin/, lib/ and plugins/) on stdout;
# everything else goes to stderr.
#
# Usage: scripts/build-windows-qt.sh [--key]
#   --key  prints the key alone and does nothing else
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
config=$here/qt6-windows
# The packages the build depends on, in the key's order.
key_packages=(qt6-base-dev g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev)

say() { echo "windows-qt: $*" >&2; }

installed_version() {
    dpkg-query -W -f='${db:Status-Status} ${Version}\n' "$1" 2>/dev/null |
        awk '$1 == "installed" {print $2}'
}

key_input() {
    local package version
    for package in "${key_packages[@]}"; do
        version=$(installed_version "$package")
        [ -n "$version" ] || {
            say "$package is not installed (scripts/install-deps.sh ci installs it)"
            exit 1
        }
        printf '%s %s\n' "$package" "$version"
    done
    cat "$config/configure.sh" "$config/mingw-w64-x86_64-posix.cmake"
}
key=$(key_input | sha256sum | cut -c1-16)
if [ "${1:-}" = --key ]; then
    echo "$key"
    exit 0
fi
[ $# -eq 0 ] || {
    echo "usage: $0 [--key]" >&2
    exit 64
}

cache=${KESTRIN_CACHE_DIR:-${HOME:-/root}/.cache/kestrin}/qt6-windows
entry=$cache/$key
# The prefix that configure.sh names, below the DESTDIR of its install.
qt=$entry/usr/x86_64-w64-mingw32/qt6
if [ -f "$entry/.complete" ]; then
    say "Qt for Windows from the cache ($key)"
    echo "$qt"
    exit 0
fi
mkdir -p "$cache"
# One filling at a time: a second run waits for the first and takes its result.
exec 9>"$cache/$key.lock"
flock 9
if [ -f "$entry/.complete" ]; then
    echo "$qt"
    exit 0
fi
rm -rf "$entry" "$entry.partial"
mkdir -p "$entry.partial"

# Beside the clone; a git worktree's clone is the one that holds its history.
archives=("$repo/../shared/qt6-windows")
common=$(git -C "$repo" rev-parse --path-format=absolute --git-common-dir 2>/dev/null || true)
if [ -n "$common" ] && [ "$(basename "$common")" = .git ]; then
    archives+=("$(dirname "$common")/../shared/qt6-windows")
fi
[ -z "${KESTRIN_QT_ARCHIVES:-}" ] || archives=("$KESTRIN_QT_ARCHIVES")
archive=
for folder in "${archives[@]}"; do
    for file in "$folder"/qt6-base-*-"$key".tar.xz; do
        [ -f "$file" ] && [ -z "$archive" ] && archive=$file
    done
done
start=$SECONDS
if [ -n "$archive" ]; then
    say "unpacking $(basename "$archive") into $entry"
    tar -xJf "$archive" -C "$entry.partial"
    say "unpacked in $((SECONDS - start)) s"
else
    jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
    say "no archive of key $key in ${archives[*]}: building Qt from Debian's source."
    say "This takes 40-50 minutes on 2 cores (about 7 on 14), here with $jobs jobs," \
        "and about 3 GB in $cache; later runs take it from the cache."
    # Sourced for its fetching of Debian's sources; the libraries it builds
    # are another script's.
    root=$cache/$key.work
    prefix=$root/unused
    libraries=()
    # shellcheck source=debian-source-libs.sh
    source "$here/debian-source-libs.sh"
    wanted=$(installed_version qt6-base-dev)
    fetch qt6-base "$wanted"
    [ "$fetched" = "$wanted" ] || {
        say "qt6-base $wanted is not in the archives (got $fetched): its host tools would not match"
        exit 1
    }
    # configure.sh takes the source (src/) and the toolchain from beside itself.
    qt_work=$root/qt
    rm -rf "$qt_work"
    mkdir -p "$qt_work/build"
    cp "$config/configure.sh" "$config/mingw-w64-x86_64-posix.cmake" "$qt_work/"
    ln -s "$root/src/qt6-base/tree" "$qt_work/src"
    (cd "$qt_work/build" && sh ../configure.sh >configure.log 2>&1) || {
        tail -n 40 "$qt_work/build/configure.log" >&2
        exit 1
    }
    say "configured in $((SECONDS - start)) s"
    ninja -C "$qt_work/build" -j "$jobs" >"$qt_work/build/ninja.log" 2>&1 || {
        tail -n 40 "$qt_work/build/ninja.log" >&2
        exit 1
    }
    DESTDIR=$entry.partial ninja -C "$qt_work/build" install >/dev/null
    say "built in $((SECONDS - start)) s"
    rm -rf "$root"
fi
[ -f "$entry.partial/usr/x86_64-w64-mingw32/qt6/lib/cmake/Qt6/Qt6Config.cmake" ] || {
    say "no Qt6Config.cmake in what was installed"
    exit 1
}
echo "$key" >"$entry.partial/.complete"
mv "$entry.partial" "$entry"
echo "$qt"
