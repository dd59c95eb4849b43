#!/usr/bin/env bash
# Without a display the window's start script fails at once with one line
# that says how to start the window.
# Usage: run_without_display_test.sh RUN_WINDOW_SCRIPT
set -uo pipefail

out="$(mktemp)"
err="$(mktemp)"
trap 'rm -f "$out" "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY "$1" /nonexistent-build >"$out" 2>"$err"
status=$?
expected="No display: run 'make run' from a graphical desktop, or 'xvfb-run -a make run' for a virtual display."
if [ "$status" -eq 0 ] || [ -s "$out" ] || [ "$(cat "$err")" != "$expected" ]; then
    echo "FAIL: status $status, stdout '$(cat "$out")', stderr '$(cat "$err")'"
    exit 1
fi
echo "run without display: one line, status $status"
