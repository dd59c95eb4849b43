#!/usr/bin/env bash
# The folder a Windows user unpacks and starts, and a .zip of it: both
# programs of the Windows build in BUILD_DIR, the DLLs they import and
# nothing else (Qt's, its windows platform and style plugins, the compiler's
# runtime), the sample bitmaps and the licences of everything it carries.
#
# Every import of every .exe and .dll is followed, so the folder holds what
# the programs load; scripts/check-windows-folder.sh checks it afterwards.
#
# Usage: scripts/windows-folder.sh BUILD_DIR QT_PREFIX
# Makes BUILD_DIR/windows-folder/kestrin-media-converter-VERSION-windows-x64/
# and the .zip beside it; prints the folder's path.
set -euo pipefail

[ $# -eq 2 ] || {
    echo "usage: $0 BUILD_DIR QT_PREFIX" >&2
    exit 64
}
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$(realpath "$1")
qt=$(realpath "$2")
host=x86_64-w64-mingw32
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=kestrin-media-converter-$version-windows-x64
out=$build/windows-folder
folder=$out/$name

# Where the imported DLLs are taken from, in this order.
runtime=$(dirname "$("$host-g++-posix" -print-file-name=libstdc++-6.dll)")
sources=("$qt/bin" "$runtime" "/usr/$host/lib")
# shellcheck source=windows-system-dlls.sh
source "$here/windows-system-dlls.sh"

rm -rf "$folder" "$out/$name.zip"
mkdir -p "$folder/platforms" "$folder/styles" "$folder/samples" "$folder/licences"
cp "$build/window/kestrin-media-converter.exe" "$build/cli/kestrin-convert.exe" "$folder/"
# Qt finds its plugins in these folders beside the program.
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"

imports_of() {
    "$host-objdump" -p "$1" | awk '/DLL Name:/ {print $3}'
}

# Follows the imports until every one is in the folder or is Windows' own.
pending=("$folder"/*.exe "$folder"/platforms/*.dll "$folder"/styles/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
    file=${pending[0]}
    pending=("${pending[@]:1}")
    while read -r dll; do
        if is_system_dll "$dll" || [ -f "$folder/$dll" ]; then
            continue
        fi
        found=
        for dir in "${sources[@]}"; do
            if [ -f "$dir/$dll" ]; then
                found=$dir/$dll
                break
            fi
        done
        [ -n "$found" ] || {
            echo "windows-folder: $(basename "$file") imports $dll, found nowhere" >&2
            exit 1
        }
        cp "$found" "$folder/$dll"
        pending+=("$folder/$dll")
    done < <(imports_of "$file")
done
# Symbols are no use to a user; the resources (icon, manifest, version) stay.
find "$folder" \( -name '*.exe' -o -name '*.dll' \) -exec "$host-strip" --strip-unneeded {} +

cp "$repo"/samples/*.bmp "$folder/samples/"

# The licences: the project's, Qt's (LGPL-3, which builds on GPL-3) with
# Debian's record of its bundled parts, the compiler's runtime, and the
# picture libraries linked into kestrin-convert.exe, from their sources.
licences=$folder/licences
cp "$repo/LICENSE" "$licences/kestrin-media-converter.txt"
cp /usr/share/common-licenses/LGPL-3 "$licences/Qt-LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$licences/GPL-3.txt"
cp /usr/share/doc/qt6-base-dev/copyright "$licences/Qt-copyright.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/MinGW-GCC-runtime.txt"
cp /usr/share/doc/mingw-w64-x86-64-dev/copyright "$licences/MinGW-w64-winpthreads.txt"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licences/zlib.txt"
libs=$build/picture-libs/src
cp "$libs/libspng/tree/LICENSE" "$licences/libspng.txt"
cat "$libs/libjpeg-turbo/tree/LICENSE.md" "$libs/libjpeg-turbo/tree/README.ijg" \
    >"$licences/libjpeg-turbo.txt"
cp "$libs/giflib/tree/COPYING" "$licences/giflib.txt"
cp "$libs/lz4/tree/lib/LICENSE" "$licences/lz4.txt"

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
sed -e "s/@VERSION@/$version/g" -e "s/@QT_VERSION@/$qt_version/g" \
    "$here/windows-folder-readme.txt" | sed 's/$/\r/' >"$folder/README.txt"

(cd "$out" && rm -f "$name.zip" && find "$name" -type f | LC_ALL=C sort |
    TZ=UTC zip -q -X -9 "$name.zip" -@)
echo "windows-folder: $folder ($(du -sh "$folder" | cut -f1); $(du -h "$out/$name.zip" | cut -f1) zipped)" >&2
echo "$folder"
