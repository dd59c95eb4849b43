#!/usr/bin/env bash
# What each package set of install-deps.sh costs a fresh Debian machine: the
# packages apt would install and their download and installed sizes, asked of
# apt against the package database of a clean system, such as one made by
#   debootstrap --variant=minbase bookworm ROOT http://deb.debian.org/debian
# (STATUS_FILE is then ROOT/var/lib/dpkg/status). The package lists are this
# machine's: `apt-get update` first.
# Usage: scripts/measure-deps.sh STATUS_FILE [SET]...    (no SET: all of them)
set -euo pipefail

status=$(realpath "$1")
shift
[ $# -gt 0 ] || set -- build test ci bench fuzz format web
here=$(dirname "$0")
# An empty archive cache, so that apt lists every download.
cache=$(mktemp -d)
trap 'rm -rf "$cache"' EXIT
mkdir -p "$cache/partial"
apt=(apt-get install --no-install-recommends -o "Dir::State::status=$status"
     -o "Dir::Cache::archives=$cache" -o Debug::NoLocking=1)

printf '%-8s %9s %14s %15s\n' set packages "download MB" "installed MB"
for set in "$@"; do
    mapfile -t wanted < <("$here/install-deps.sh" --list "$set")
    # "Inst NAME (VERSION ...": every package that the set brings, with its version.
    mapfile -t installs < <("${apt[@]}" --simulate "${wanted[@]}" 2>/dev/null |
        awk '/^Inst / {sub(/^\(/, "", $3); print $2 "=" $3}')
    download=$("${apt[@]}" --print-uris -qq "${wanted[@]}" 2>/dev/null |
        awk '{bytes += $3} END {print bytes + 0}')
    installed=$(apt-cache show --no-all-versions "${installs[@]}" 2>/dev/null |
        awk '/^Installed-Size:/ {kb += $2} END {print kb + 0}')
    awk -v set="$set" -v n=${#installs[@]} -v d="$download" -v i="$installed" \
        'BEGIN {printf "%-8s %9d %14.1f %15.1f\n", set, n, d / 1e6, i / 1024}'
done
