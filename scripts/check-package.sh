#!/usr/bin/env bash
# Checks the Debian package that `make package` left in BUILD_DIR: its file
# list against the expected install, its dependencies (found by shlibdeps),
# and lintian, which must report no error. Other lintian tags are listed.
# Usage: check-package.sh BUILD_DIR
set -euo pipefail

build_dir="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
deb="$(ls -t "$build_dir"/kestrin-media-converter_*.deb | head -n 1)"
echo "Checking $deb"

diff -u "$root/tests/data/installed-files.expected" \
    <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's#^\./usr/##' | LC_ALL=C sort)

depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for library in libc6 libqt6widgets6 libspng0 libturbojpeg0 libjpeg62-turbo libgif7 liblz4-1; do
    grep -q "$library" <<<"$depends" || { echo "FAIL: no dependency on $library" >&2; exit 1; }
done

# lintian warns when run as root, which CI is; that line is not a finding.
lintian --fail-on error --display-info "$deb" 2>&1 | { grep -v 'running with root privileges' || true; }
echo "Package checked: file list, dependencies, no lintian error"
