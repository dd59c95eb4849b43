#!/usr/bin/env bash
# Checks the folder that scripts/windows-folder.sh made, and its .zip:
# - every import of every .exe and .dll in it, read with objdump -p and
#   followed through the DLLs it finds, is in the folder or is Windows' own;
# - the folder carries no DLL that nothing imports, but for Qt's windows
#   platform and style plugins, which Qt loads by name from beside the program;
# - one C++ runtime in the window's process: the window imports the
#   libstdc++-6.dll that Qt's DLLs import, and nothing in the folder links
#   a copy of its own (which would show as no import of it beside Qt's);
# - the window keeps its icon, manifest and version resources;
# - the samples, licences and README are there, and the .zip holds the
#   folder, file for file.
# Usage: scripts/check-windows-folder.sh FOLDER
set -euo pipefail

[ $# -eq 1 ] || {
    echo "usage: $0 FOLDER" >&2
    exit 64
}
here=$(cd "$(dirname "$0")" && pwd)
folder=$(realpath "$1")
host=x86_64-w64-mingw32
# shellcheck source=windows-system-dlls.sh
source "$here/windows-system-dlls.sh"

failures=0
fail() {
    echo "check-windows-folder: $*" >&2
    failures=$((failures + 1))
}
imports_of() {
    "$host-objdump" -p "$1" | awk '/DLL Name:/ {print $3}'
}

# The windows loader looks for a DLL beside the program, whichever module
# imports it; names are compared in any letter case, as Windows does.
declare -A imported=()
declare -A seen=()
pending=("$folder"/*.exe "$folder"/platforms/qwindows.dll "$folder"/styles/qwindowsvistastyle.dll)
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    [ -f "$file" ] || {
        fail "missing: ${file#"$folder"/}"
        continue
    }
    [ -z "${seen[$file]:-}" ] || continue
    seen[$file]=1
    while read -r dll; do
        is_system_dll "$dll" && continue
        match=$(find "$folder" -maxdepth 1 -iname "$dll" -print -quit)
        if [ -z "$match" ]; then
            fail "${file#"$folder"/} imports $dll, which is neither in the folder nor Windows' own"
            continue
        fi
        imported[$(basename "$match")]=1
        pending+=("$match")
    done < <(imports_of "$file")
done

while read -r dll; do
    [ -n "${imported[$dll]:-}" ] || fail "$dll is in the folder but nothing imports it"
done < <(find "$folder" -maxdepth 1 -iname '*.dll' -printf '%f\n')
plugins=$(cd "$folder" && find . -mindepth 2 -iname '*.dll' | LC_ALL=C sort | tr '\n' ' ')
[ "$plugins" = "./platforms/qwindows.dll ./styles/qwindowsvistastyle.dll " ] ||
    fail "the plugins are '$plugins', not the windows platform and style alone"

window=$folder/kestrin-media-converter.exe
runtime_users=0
for file in "$folder"/*.exe "$folder"/*.dll "$folder"/*/*.dll; do
    case "$(basename "$file")" in
        libstdc++-6.dll | libgcc_s_seh-1.dll | libwinpthread-1.dll | kestrin-convert.exe) continue ;;
    esac
    if imports_of "$file" | grep -qx 'libstdc++-6.dll'; then
        runtime_users=$((runtime_users + 1))
    else
        fail "$(basename "$file") does not take the C++ runtime from libstdc++-6.dll"
    fi
done
[ "$runtime_users" -ge 6 ] || fail "only $runtime_users modules share libstdc++-6.dll"
# kestrin-convert.exe is a process of its own, linked statically: no DLL at all.
if imports_of "$folder/kestrin-convert.exe" | grep -qiv -e '^kernel32.dll$' -e '^msvcrt.dll$' \
    -e '^shell32.dll$'; then
    fail "kestrin-convert.exe imports more than Windows' own DLLs"
fi

resources=$("$host-windres" -i "$window" -O rc 2>/dev/null || true)
for kind in 'RT_ICON' 'RT_GROUP_ICON' 'RT_MANIFEST' 'VERSIONINFO'; do
    grep -q "$kind" <<<"$resources" || fail "kestrin-media-converter.exe has no $kind resource"
done

for file in README.txt samples/checkerboard-13x9.bmp samples/gradient.bmp samples/kestrin-logo.bmp \
    licences/kestrin-media-converter.txt licences/Qt-LGPL-3.txt licences/GPL-3.txt \
    licences/Qt-copyright.txt licences/MinGW-GCC-runtime.txt licences/MinGW-w64-winpthreads.txt \
    licences/zlib.txt licences/libspng.txt licences/libjpeg-turbo.txt licences/giflib.txt \
    licences/lz4.txt; do
    [ -s "$folder/$file" ] || fail "missing: $file"
done
grep -q 'relink\|replace the Qt6' "$folder/README.txt" || fail "README.txt does not say how to relink"

zip=$folder.zip
name=$(basename "$folder")
if [ -f "$zip" ]; then
    diff <(unzip -Z1 "$zip" | LC_ALL=C sort) \
        <(cd "$(dirname "$folder")" && find "$name" -type f | LC_ALL=C sort) >/dev/null ||
        fail "$(basename "$zip") does not hold the folder's files"
else
    fail "no $(basename "$zip") beside the folder"
fi

if [ "$failures" -gt 0 ]; then
    echo "check-windows-folder: $failures failures" >&2
    exit 1
fi
echo "check-windows-folder: $name: $(find "$folder" -iname '*.dll' | wc -l) DLLs, every import found"
