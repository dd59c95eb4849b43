#!/usr/bin/env bash
# Starts the window program of BUILD_DIR with the sample bitmaps beside it,
# where the program looks for its inputs.
set -euo pipefail

build_dir="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$build_dir/window/kestrin-media-converter"

if [ ! -x "$program" ]; then
    echo "No window program at $program (is Qt 6 installed? see scripts/install-deps.sh)" >&2
    exit 1
fi
cp "$root"/samples/*.bmp "$(dirname "$program")/"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start the window under a virtual X server with: xvfb-run -a $program"
    exit 0
fi
exec "$program"
