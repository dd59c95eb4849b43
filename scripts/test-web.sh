#!/usr/bin/env bash
# The page's browser tests: playwright-core from web/package-lock.json (npm ci,
# again only when the lock changes) drives Debian's chromium over the page of
# WEB_BUILD_DIR/site, beside kestrin-convert of BUILD_DIR.
# Usage: scripts/test-web.sh WEB_BUILD_DIR BUILD_DIR
set -euo pipefail
[ $# -eq 2 ] || {
    echo "usage: $0 WEB_BUILD_DIR BUILD_DIR" >&2
    exit 64
}
root=$(cd "$(dirname "$0")/.." && pwd)
web_build=$(realpath "$1")
build=$(realpath "$2")
stamp=$root/web/node_modules/.kestrin-lock
if ! cmp -s "$root/web/package-lock.json" "$stamp" 2>/dev/null; then
    (cd "$root/web" && npm ci --no-audit --no-fund --ignore-scripts)
    cp "$root/web/package-lock.json" "$stamp"
fi
KESTRIN_SITE=$web_build/site KESTRIN_CONVERT=$build/cli/kestrin-convert \
    KESTRIN_SCREENSHOT=${KESTRIN_SCREENSHOT:-$web_build/screenshot.png} \
    node --test "$root/web/tests/page.test.mjs"
