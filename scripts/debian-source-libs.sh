# Sourced by the scripts that build kestrin-convert's picture libraries for
# another platform from Debian's own source packages (Windows, WebAssembly).
# The caller sets `root` (apt's lists and the sources go below it),
# `prefix` (where the libraries are installed) and `libraries` (entries
# "SOURCE DEV": the source package, and the -dev package whose version is
# wanted), defines `say`, `archive NAME TREE FILE...` (the named C files of
# TREE compiled into the static library NAME) and a `build_SOURCE TREE
# VERSION` for each library not built here, and then calls build_libraries.

wanted_version() {
    dpkg-query -W -f='${db:Status-Status} ${source:Version}\n' "$1" 2>/dev/null |
        awk '$1 == "installed" {print $2}'
}

# apt, pointed at a private copy of the machine's archives turned into source
# archives (deb-src), with lists and caches of its own: nothing under /etc or
# /var changes, and no root is needed.
apt_dir=$root/apt
make_source_lists() {
    rm -rf "$apt_dir/sources"
    mkdir -p "$apt_dir/sources/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local one_line='/^[[:space:]]*deb[[:space:]]/ { sub(/deb/, "deb-src") }
                    /^[[:space:]]*deb-src[[:space:]]/ && !seen[$0]++'
    # deb822: every enabled paragraph whose types hold deb becomes deb-src.
    local deb822='
        function flush() {
            if (para != "" && enabled && binary) printf "%s\n", para
            para = ""; enabled = 1; binary = 0
        }
        BEGIN { enabled = 1 }
        /^#/ { next }
        /^[[:space:]]*$/ { flush(); next }
        tolower($1) == "types:" {
            for (i = 2; i <= NF; i++) if ($i == "deb" || $i == "deb-src") binary = 1
            para = para "Types: deb-src\n"; next
        }
        tolower($1) == "enabled:" && tolower($2) == "no" { enabled = 0 }
        { para = para $0 "\n" }
        END { flush() }'
    if [ -f /etc/apt/sources.list ]; then
        awk "$one_line" /etc/apt/sources.list >"$apt_dir/sources/sources.list"
    else
        : >"$apt_dir/sources/sources.list"
    fi
    local file
    for file in /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && awk "$one_line" "$file" >"$apt_dir/sources/parts/$(basename "$file")"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && awk "$deb822" "$file" >"$apt_dir/sources/parts/$(basename "$file")"
    done
}
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources/sources.list"
             -o "Dir::Etc::SourceParts=$apt_dir/sources/parts"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
             -o "APT::Sandbox::User=$(id -un)" -o "Acquire::Retries=3")
apt_updated=0
apt_update() {
    [ "$apt_updated" = 1 ] && return
    make_source_lists
    say "apt-get update (source archives, lists in $apt_dir)"
    apt-get "${apt_options[@]}" -qq update
    apt_updated=1
}

# Fetches and unpacks SOURCE at VERSION (or the newest) into
# $root/src/SOURCE/tree, and sets `fetched` to the version it got.
fetch() {
    local source=$1 version=$2 dir=$root/src/$1
    if [ ! -d "$dir/tree" ] || [ "$(cat "$dir/wanted" 2>/dev/null)" != "wanted $version" ]; then
        apt_update
        rm -rf "$dir"
        mkdir -p "$dir"
        if [ -z "$version" ] || ! apt_source "$dir" "$source=$version" 2>/dev/null; then
            say "$source ${version:-(its -dev package is not installed)} is not in the archives: taking the newest"
            apt_source "$dir" "$source"
        fi
        local dscs=("$dir"/*.dsc)
        # apt checked every file against the archive's signed index.
        dpkg-source --no-check -x "${dscs[0]}" "$dir/tree" >/dev/null
        echo "wanted $version" >"$dir/wanted"
    fi
    local dscs=("$dir"/*.dsc)
    fetched=$(awk '/^Version:/ {print $2; exit}' "${dscs[0]}")
}

apt_source() {
    (cd "$1" && apt-get "${apt_options[@]}" -qq source --download-only "$2" >/dev/null)
}

# The upstream part of a Debian version: 1:2.1.5-2 gives 2.1.5.
upstream() {
    local v=${1#*:}
    echo "${v%-*}"
}

# NAME DESCRIPTION VERSION LIBS CFLAGS
write_pc() {
    mkdir -p "$prefix/lib/pkgconfig"
    cat >"$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib

Name: $1
Description: $2
Version: $3
Libs: $4
Cflags: $5
EOF
}

# giflib's own files, as its Makefile names them.
giflib_sources() {
    make -s --no-print-directory -C "$1" -f Makefile \
        -f <(printf 'kestrin-sources:\n\t@echo $(SOURCES)\n') kestrin-sources
}

build_giflib() {
    local tree=$1
    # shellcheck disable=SC2046
    archive gif "$tree" $(giflib_sources "$tree")
    install -m 644 "$tree/gif_lib.h" "$prefix/include/gif_lib.h"
}

build_lz4() {
    local tree=$1
    # The block format and its high-compression encoder: no frames, no xxhash.
    archive lz4 "$tree" lib/lz4.c lib/lz4hc.c
    install -m 644 "$tree/lib/lz4.h" "$tree/lib/lz4hc.h" "$prefix/include/"
    write_pc liblz4 "LZ4 block compression" "$(upstream "$2")" "-L\${libdir} -llz4" \
        "-I\${includedir}"
}

# TurboJPEG's static library, header and pkg-config file from BUILD and TREE.
install_turbojpeg() {
    install -D -m 644 "$1/libturbojpeg.a" "$prefix/lib/libturbojpeg.a"
    install -D -m 644 "$2/turbojpeg.h" "$prefix/include/turbojpeg.h"
    install -D -m 644 "$1/pkgscripts/libturbojpeg.pc" "$prefix/lib/pkgconfig/libturbojpeg.pc"
}

stamp_of() { echo "$prefix/.built-$1"; }

# What a library's build depends on beyond its version (" WORD", or nothing);
# a caller whose builds depend on more defines its own after this file.
flavour_of() { :; }

# Fetches and builds each library whose stamp does not name the version
# (and flavour) wanted now.
build_libraries() {
    local entry source dev wanted start fetch_seconds todo=()
    for entry in "${libraries[@]}"; do
        read -r source dev <<<"$entry"
        wanted="wanted $(wanted_version "$dev")$(flavour_of "$source")"
        if [ "$(sed -n 1p "$(stamp_of "$source")" 2>/dev/null)" != "$wanted" ]; then
            todo+=("$entry")
        fi
    done
    if [ ${#todo[@]} -eq 0 ]; then
        say "up to date in $prefix"
        return
    fi
    for entry in "${todo[@]}"; do
        read -r source dev <<<"$entry"
        wanted=$(wanted_version "$dev")
        start=$SECONDS
        fetch "$source" "$wanted"
        fetch_seconds=$((SECONDS - start))
        "build_${source//-/_}" "$root/src/$source/tree" "$fetched"
        printf 'wanted %s%s\nbuilt %s\n' "$wanted" "$(flavour_of "$source")" "$fetched" \
            >"$(stamp_of "$source")"
        say "$source $fetched: fetched in $fetch_seconds s, built in $((SECONDS - start - fetch_seconds)) s"
    done
    say "installed in $prefix"
}
