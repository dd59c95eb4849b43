#!/usr/bin/env bash
# Starts the window as a user does, on a virtual X display (Xvfb): the program
# in a folder of its own with three bitmaps beside it (tests/data/window-smoke). It checks
# that the window lists them (the run's header counts them), selects them all
# from the keyboard, presses Convert with the mouse and compares the header
# with the expected one, which the Linux window wrote (all but the CREATED
# line, which holds the time of the run).
#
# Usage: scripts/window-smoke.sh linux PROGRAM WORK_DIR [SCREENSHOT.png]
#        scripts/window-smoke.sh windows FOLDER WINEPREFIX WORK_DIR [SCREENSHOT.png]
#   linux    PROGRAM is the Linux build's kestrin-media-converter
#   windows  FOLDER is the Windows folder (scripts/windows-folder.sh), started
#            under Wine in WINEPREFIX (scripts/wine-prefix.sh)
# The run's header is WORK_DIR/harbour.h; with SCREENSHOT, a picture of
# the window after the run.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
# Three bitmaps of one size, which the window puts into one header.
bitmaps=$repo/tests/data/window-smoke
expected=$bitmaps/samples.h.expected
# The window's client area (its designed size) and the controls clicked.
client_width=658
client_height=539
first_row=(74 80)     # inside ListBox1's first entry
convert=(596 217)     # the middle of ConvBtn

kind=${1:-}
case "$kind" in
    linux)
        [ $# -ge 3 ] || { echo "usage: $0 linux PROGRAM WORK_DIR [SCREENSHOT]" >&2; exit 64; }
        program=$(realpath "$2") work=$(realpath -m "$3") shot=${4:-}
        ;;
    windows)
        [ $# -ge 4 ] || { echo "usage: $0 windows FOLDER WINEPREFIX WORK_DIR [SCREENSHOT]" >&2; exit 64; }
        folder=$(realpath "$2") wine_prefix=$(realpath "$3") work=$(realpath -m "$4") shot=${5:-}
        ;;
    *)
        echo "usage: $0 linux|windows ..." >&2
        exit 64
        ;;
esac
[ -z "$shot" ] || shot=$(realpath -m "$shot")

rm -rf "$work"
mkdir -p "$work"
say() { echo "window-smoke ($kind): $*"; }
pid= xvfb= wineserver=
finish() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    # Wine's own processes of this prefix, which outlive the program's.
    if [ -n "$wineserver" ]; then
        "$wineserver" -k 2>/dev/null || true
    fi
    if [ -n "$xvfb" ]; then
        kill "$xvfb" 2>/dev/null || true
        wait "$xvfb" 2>/dev/null || true
    fi
}
trap finish EXIT

# A display of its own: Xvfb takes the first free number itself, which two
# runs started at once (xvfb-run -a) could both pick.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "window-smoke: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(cat "$work/display")
if [ "$kind" = linux ]; then
    cp "$program" "$work/"
    # On the display, whatever platform the test suite asks of Qt.
    start=(env QT_QPA_PLATFORM=xcb "$work/$(basename "$program")")
else
    cp -r "$folder/." "$work/"
    rm -rf "$work/samples"
    wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
    wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
    export WINEPREFIX=$wine_prefix WINEDEBUG=-all
    start=("$wine" "$work/kestrin-media-converter.exe")
    # A Wine of this prefix started without a display (the tests) would keep
    # the window off this one: wait until its server has gone.
    "$wineserver" -w
fi
cp "$bitmaps"/*.bmp "$work/"


(cd "$work" && exec "${start[@]}") >"$work/program.log" 2>&1 &
pid=$!
window=
for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name '^Kestrin Media Converter' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/program.log" >&2; say "the program ended"; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { say "no window after 60 s"; exit 1; }
# Wine draws the frame and caption of a window itself: the client area is
# what lies inside them.
eval "$(xdotool getwindowgeometry --shell "$window")"
left=$(((WIDTH - client_width) / 2))
top=$((HEIGHT - client_height - left))
sleep 1
click() {
    xdotool mousemove --window "$window" $((left + $1)) $((top + $2)) click 1
}
# The first entry, then Shift+End: all three.
click "${first_row[@]}"
xdotool key --window "$window" shift+End
sleep 0.5
click "${convert[@]}"

# Named after the first of the selected bitmaps.
header=$work/harbour.h
for _ in $(seq 1 300); do
    [ -f "$header" ] && tail -c 6 "$header" | grep -q '} };' && break
    sleep 0.1
done
[ -f "$header" ] || { say "Convert wrote no $(basename "$header")"; exit 1; }
sleep 0.5
if [ -n "$shot" ]; then
    import -window "$window" "$shot"
    say "screenshot in $shot"
fi

head -n 1 "$header" | grep -q 'CONTAINING 3 BITMAPS' || {
    say "the window did not list and convert the three bitmaps: $(head -n 1 "$header")"
    exit 1
}
if ! diff <(sed 2d "$header") "$expected" >"$work/header.diff"; then
    head -n 20 "$work/header.diff"
    say "the header differs from the Linux window's ($expected) beyond its CREATED line"
    exit 1
fi
say "3 bitmaps listed and converted; the header is the Linux window's but for CREATED"
