#!/usr/bin/env bash
# Makes the Wine prefix that the Windows tests run in, once: headless, and
# with the regional date and time formats of the C locale (MM/dd/yy and
# HH:mm:ss), so that a header's CREATED line under Wine reads as it does in
# the Linux suite.
set -euo pipefail
prefix=$(realpath -m "$1")
export WINEPREFIX="$prefix" WINEDEBUG=-all
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
# The first start of Wine makes the prefix; DISPLAY unset keeps it off any screen.
if [ ! -f "$prefix/.kestrin-ready" ]; then
    env -u DISPLAY "$wine" wineboot -i >/dev/null 2>&1 || true
    env -u DISPLAY "$wine" reg add 'HKCU\Control Panel\International' /v sShortDate /d MM/dd/yy /f >/dev/null
    env -u DISPLAY "$wine" reg add 'HKCU\Control Panel\International' /v sTimeFormat /d HH:mm:ss /f >/dev/null
    touch "$prefix/.kestrin-ready"
fi
