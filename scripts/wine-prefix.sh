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
# The window on a display: Windows' UI fonts, which Wine lacks and would draw
# as symbols, stand for Liberation Sans (fonts-liberation2), and Wine draws
# the window's frame and caption as Windows does, with no window manager.
if [ ! -f "$prefix/.kestrin-window-ready" ]; then
    for font in Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'MS Sans Serif' 'Segoe UI'; do
        env -u DISPLAY "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$font" \
            /d 'Liberation Sans' /f >/dev/null
    done
    env -u DISPLAY "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
    touch "$prefix/.kestrin-window-ready"
fi
# Wine draws the caption's buttons with Marlett, which it finds only among the
# prefix's fonts (fonts-wine ships it).
fonts=$prefix/drive_c/windows/Fonts
if [ -f /usr/share/wine/fonts/marlett.ttf ] && [ ! -f "$fonts/marlett.ttf" ]; then
    mkdir -p "$fonts"
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
fi
