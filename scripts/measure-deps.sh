#!/usr/bin/env bash
# What each package set of install-deps.sh costs a fresh Debian machine: the
# packages apt would install and their download and installed sizes, asked of
# apt against the package database of a clean system. That database is either
# a real one (--status ROOT/var/lib/dpkg/status of a system made by
# `debootstrap --variant=minbase bookworm ROOT`, say) or, by default, one
# written here: every package of priority "required" and apt, with what they
# depend on, which is what a minimal Debian holds. The package lists are this
# machine's: `apt-get update` first.
# Usage: scripts/measure-deps.sh [--status STATUS_FILE] [SET]...   (no SET: all)
set -euo pipefail

here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An empty archive cache, so that apt lists every download.
mkdir -p "$work/archives/partial"
apt_with() {
    apt-get install --no-install-recommends -o "Dir::State::status=$1" \
        -o "Dir::Cache::archives=$work/archives" -o Debug::NoLocking=1 "${@:2}"
}

status=
if [ "${1:-}" = --status ]; then
    status=$(realpath "$2")
    shift 2
else
    status=$work/status
    : >"$work/empty"
    mapfile -t required < <(apt-cache dumpavail |
        awk '/^Package:/ {p = $2} /^Priority: required/ {print p}' | sort -u)
    mapfile -t base < <(apt_with "$work/empty" --simulate "${required[@]}" apt 2>/dev/null |
        awk '/^Inst / {sub(/^\(/, "", $3); print $2 "=" $3}')
    # Only the fields apt's resolver reads, each package marked installed.
    apt-cache show --no-all-versions "${base[@]}" | awk '
        /^Package:/ {print; print "Status: install ok installed"; keep = 1; next}
        /^(Version|Architecture|Multi-Arch|Essential|Priority|Installed-Size|Source|Depends|Pre-Depends|Provides|Breaks|Conflicts|Replaces):/ {print; keep = 1; next}
        /^ / {if (keep) print; next}
        /^$/ {print; keep = 0; next}
        {keep = 0}' >"$status"
    echo "base: ${#base[@]} packages (priority required, and apt)"
fi
[ $# -gt 0 ] || set -- build test ci bench fuzz format web

printf '%-8s %9s %14s %15s\n' set packages "download MB" "installed MB"
for set in "$@"; do
    mapfile -t wanted < <("$here/install-deps.sh" --list "$set")
    # "Inst NAME (VERSION ...": every package that the set brings, with its version.
    mapfile -t installs < <(apt_with "$status" --simulate "${wanted[@]}" 2>/dev/null |
        awk '/^Inst / {sub(/^\(/, "", $3); print $2 "=" $3}')
    download=$(apt_with "$status" --print-uris -qq "${wanted[@]}" 2>/dev/null |
        awk '{bytes += $3} END {print bytes + 0}')
    installed=$(apt-cache show --no-all-versions "${installs[@]}" 2>/dev/null |
        awk '/^Installed-Size:/ {kb += $2} END {print kb + 0}')
    awk -v set="$set" -v n=${#installs[@]} -v d="$download" -v i="$installed" \
        'BEGIN {printf "%-8s %9d %14.1f %15.1f\n", set, n, d / 1e6, i / 1024}'
done
