#!/usr/bin/env bash
# Installs BUILD_DIR into a temporary prefix and checks what lands there: the
# file list, and each file against the tool a desktop or a user reads it with.
# Usage: install_test.sh BUILD_DIR EXPECTED_FILE_LIST COMPLETION_FILE [page|no-page]
# (no-page: the build was configured without the page of make web, which the
# list names)
set -euo pipefail

build_dir="$1"
expected="$2"
completion="$3"
if [ "${4:-page}" = no-page ]; then
    without_page="$(mktemp)"
    grep -vx 'share/kestrin-media-converter/kestrin-convert.html' "$2" >"$without_page"
    expected="$without_page"
fi
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix" ${without_page:+"$without_page"}' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cmake --install "$build_dir" --prefix "$prefix" >/dev/null

# Every file, and nothing else. The CMake package's per-configuration file
# is named after the build type; the list names the Release one.
if ! diff -u "$expected" <(cd "$prefix" && find . ! -type d | sed 's#^\./##' |
        sed 's#KestrinConvertTargets-[a-z]*\.cmake#KestrinConvertTargets-release.cmake#' |
        LC_ALL=C sort); then
    fail "installed files differ from $expected"
fi

desktop="$prefix/share/applications/kestrin-media-converter.desktop"
out="$(desktop-file-validate "$desktop" 2>&1)" || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=kestrin-media-converter %f' "$desktop" || fail "Exec takes no file"
grep -qx 'MimeType=image/bmp;image/x-bmp;' "$desktop" || fail "MimeType"
main_categories="$(grep '^Categories=' "$desktop" | cut -d= -f2 | tr ';' '\n' |
    grep -cxE 'AudioVideo|Audio|Video|Development|Education|Game|Graphics|Network|Office|Science|Settings|System|Utility' || true)"
[ "$main_categories" = 1 ] || fail "$main_categories main categories"

metainfo="$prefix/share/metainfo/org.kestrin.media_converter.metainfo.xml"
out="$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1)" || fail "appstreamcli: $out"
if grep -qE '^[EWIP]: ' <<<"$out"; then
    fail "appstreamcli: $out"
fi

for page in kestrin-convert kestrin-media-converter; do
    manual="$prefix/share/man/man1/$page.1.gz"
    out="$(zcat "$manual" | groff -man -ww -z 2>&1)" || fail "groff $page: $out"
    [ -z "$out" ] || fail "groff $page: $out"
done
# The manual names every option that the completion offers.
for option in $(sed -n "/compgen -W '--/,/'/p" "$completion" | grep -o -- '--[a-z-]*'); do
    zcat "$prefix/share/man/man1/kestrin-convert.1.gz" | grep -qF -- "${option//-/\\-}" ||
        fail "kestrin-convert.1 lacks $option"
done

for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/kestrin-media-converter.png"
    file -b "$icon" | grep -q "PNG image data, $size x $size," || fail "icon $icon: $(file -b "$icon")"
done
grep -q '<svg ' "$prefix/share/icons/hicolor/scalable/apps/kestrin-media-converter.svg" ||
    fail "scalable icon is no SVG"

bash -n "$prefix/share/bash-completion/completions/kestrin-convert" || fail "completion syntax"
"$prefix/bin/kestrin-convert" --version >/dev/null || fail "installed kestrin-convert does not run"
"$prefix/bin/kestrin-media-converter" --version >/dev/null ||
    fail "installed kestrin-media-converter does not run"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "install: $(wc -l <"$expected") files, all checked"
