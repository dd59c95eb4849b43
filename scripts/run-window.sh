#!/usr/bin/env bash
# Starts the window program of BUILD_DIR with the sample bitmaps beside it,
# where the program looks for its inputs.
# `run-window.sh --check-display` only checks that there is a display.
set -euo pipefail

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: run 'make run' from a graphical desktop, or 'xvfb-run -a make run' for a virtual display." >&2
    exit 1
fi
[ "${1:-}" = --check-display ] && exit 0

build_dir="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
program="$build_dir/window/kestrin-media-converter"

if [ ! -x "$program" ]; then
    echo "No window program at $program (is Qt 6 installed? see scripts/install-deps.sh)" >&2
    exit 1
fi
cp "$root"/samples/*.bmp "$(dirname "$program")/"
exec "$program"
