#!/usr/bin/env bash
# Builds the libraries the Windows programs need, for 64-bit MinGW: Qt (Core,
# Gui, Widgets, Test; the windows and offscreen platform plugins; the Windows
# style) and libpng, both from Debian's own source packages, of the versions
# the Linux build uses. They go into a cache folder outside the work tree,
#     ${MORVEX_CACHE:-~/.cache/morvex2}/qt-mingw-<Qt version>-<hash of this script>
# which is reused when it is there and complete. The folder's name is printed
# on standard output; progress goes to standard error.
#
#     scripts/windows-qt.sh            build when needed, print the folder
#     scripts/windows-qt.sh --folder   only print the folder's name
#
# The source packages come through a private apt sources list and lists
# folder made from the system's own apt sources: the system's apt set-up is
# left as it is. MORVEX_QT_JOBS sets the build's parallel jobs (default: the
# number of cores, at most 8).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/mingw-w64.cmake"
started=$SECONDS

say() { printf '[windows-qt %4ds] %s\n' "$((SECONDS - started))" "$*" >&2; }
die() { say "error: $*"; exit 1; }

source_of() {   # the source package and its version for an installed package
    dpkg-query -W -f='${source:Package} ${source:Version}' "$1" 2>/dev/null \
        || die "$1 is not installed (scripts/setup.sh installs it)"
}
read -r qt_source qt_version <<<"$(source_of qt6-base-dev)"
read -r png_source _ <<<"$(source_of libpng-dev)"
qt_upstream="${qt_version%%[+-]*}"

hash="$(cat "$0" "$toolchain" | sha256sum | cut -c1-12)"
cache="${MORVEX_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morvex2}"
prefix="$cache/qt-mingw-$qt_upstream-$hash"
if [ "${1:-}" = "--folder" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$cache"
# Two runs at once (two work trees, say) build once: the second waits.
exec 9>"$cache/.qt-mingw.lock"
if ! flock -n 9; then
    say "another build of the same libraries is running; waiting for it"
    flock 9
fi
if [ -f "$prefix/.complete" ]; then
    say "using $prefix"
    echo "$prefix"
    exit 0
fi

jobs="${MORVEX_QT_JOBS:-$(nproc)}"
[ -n "${MORVEX_QT_JOBS:-}" ] || [ "$jobs" -le 8 ] || jobs=8
work="$cache/work-$hash"
stage="$prefix.partial"
# What a failed or killed build left, of this script or an earlier one.
rm -rf "$cache"/work-* "$cache"/qt-mingw-*.partial
mkdir -p "$work/apt/lists/partial" "$work/src"
say "building $qt_source $qt_version and $png_source for MinGW into $prefix ($jobs jobs)"

# ---- the source packages, through a private apt set-up
apt_opts=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
          -o APT::Sandbox::User=root -qq)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
signed=""
[ -f "$keyring" ] && signed="[signed-by=$keyring] "
# One deb-src line for every archive and suite the system installs binaries from.
apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' \
    | sort -u | awk -v s="$signed" '{ print "deb-src " s $1 " " $2 " " $3 }' > "$work/apt/sources.list"
[ -s "$work/apt/sources.list" ] || die "the system's apt sources name no archive"
say "apt: reading the source indexes"
apt-get "${apt_opts[@]}" update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; die "apt-get update failed"; }
fetch_source() {   # NAME [VERSION...]: the first version that downloads
    local name="$1" version
    shift
    for version in "$@"; do
        say "apt: downloading the source of $name $version"
        (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "$name=$version") \
            >>"$work/apt.log" 2>&1 && return 0
        rm -f "$work/src/${name}_"*
    done
    tail -20 "$work/apt.log" >&2
    die "could not download the source of $name"
}
versions_of() {   # the versions of a source package the indexes know, newest first
    apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V
}
# Qt of the installed version, whose moc, rcc and uic the build uses; failing
# that (the archive moved on), another of the same upstream version.
fetch_source "$qt_source" "$qt_version" $(versions_of "$qt_source" | grep "^$qt_upstream[+-]" || true)
# libpng: the newest that the archive serves, with every fix it has.
fetch_source "$png_source" $(versions_of "$png_source")
say "unpacking (with Debian's patches)"
for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source --no-check -x "$dsc") >>"$work/unpack.log" 2>&1 \
        || { tail -20 "$work/unpack.log" >&2; die "dpkg-source failed on $dsc"; }
done
qt_tree="$(find "$work/src" -maxdepth 1 -type d -name "$qt_source-*" | head -1)"
png_tree="$(find "$work/src" -maxdepth 1 -type d -name "$png_source-*" | head -1)"
[ -d "$qt_tree" ] && [ -d "$png_tree" ] || die "the unpacked sources are not where expected"

# ---- Qt's windows platform plugin includes the tablet API headers, which
# Debian's source leaves out. Wine's own (LGPL) headers stand in, behind a
# header that gives them the few Wine macros they use.
wintab="$qt_tree/src/3rdparty/wintab"
if [ ! -f "$wintab/wintab.h" ]; then
    wine_headers=/usr/include/wine/wine/windows
    [ -f "$wine_headers/wintab.h" ] || die "$wine_headers/wintab.h is missing (libwine-dev)"
    mkdir -p "$wintab"
    cat > "$wintab/wintab.h" <<EOF
#pragma once
#include <windows.h>
#ifndef WINELIB_NAME_AW
#  ifdef UNICODE
#    define WINELIB_NAME_AW(func) func##W
#  else
#    define WINELIB_NAME_AW(func) func##A
#  endif
#endif
#ifndef DECL_WINELIB_TYPE_AW
#  define DECL_WINELIB_TYPE_AW(type) typedef WINELIB_NAME_AW(type) type;
#endif
#ifndef API
#  define API WINAPI
#endif
#include "$wine_headers/wintab.h"
EOF
    printf '#include "%s/pktdef.h"\n' "$wine_headers" > "$wintab/pktdef.h"
fi

# ---- libpng (static), over the MinGW zlib
say "libpng: configure and build"
cmake -S "$png_tree" -B "$work/png-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$stage" \
      -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
      -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >"$work/png.log" 2>&1 \
    && cmake --build "$work/png-build" --parallel "$jobs" >>"$work/png.log" 2>&1 \
    && cmake --install "$work/png-build" >>"$work/png.log" 2>&1 \
    || { tail -30 "$work/png.log" >&2; die "libpng failed (log: $work/png.log)"; }

# ---- Qt, without the modules, image formats and widgets the programs do not
# use (each one left out is build time saved on every fresh machine)
say "Qt: configure"
mkdir -p "$work/qt-build"
(cd "$work/qt-build" && "$qt_tree/configure" -prefix "$stage" \
    -xplatform win32-g++ -qt-host-path /usr -release -shared \
    -nomake examples -nomake tests -no-dbus -no-opengl -no-icu \
    -no-feature-vulkan -no-feature-direct2d -no-feature-directwrite3 \
    -qt-zlib -qt-libpng -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent -no-feature-xml \
    -no-libjpeg -no-gif -no-ico -no-feature-movie -no-feature-pdf -no-feature-textodfwriter \
    -no-feature-textmarkdownreader -no-feature-textmarkdownwriter -no-feature-graphicsview \
    -no-feature-mdiarea -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-wizard \
    -no-feature-undoview -no-feature-columnview -no-feature-fontcombobox -no-feature-dial \
    -no-feature-lcdnumber -no-feature-keysequenceedit -no-feature-systemtrayicon -no-feature-itemmodeltester \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake) >"$work/qt-configure.log" 2>&1 \
    || { tail -40 "$work/qt-configure.log" >&2; die "Qt's configure failed (log: $work/qt-configure.log)"; }

say "Qt: build (about 2300 CPU-seconds)"
cmake --build "$work/qt-build" --parallel "$jobs" >"$work/qt-build.log" 2>&1 &
builder=$!
while kill -0 "$builder" 2>/dev/null; do
    sleep 20
    step="$(grep -o '^\[[0-9]*/[0-9]*\]' "$work/qt-build.log" | tail -1 || true)"
    [ -n "$step" ] && say "Qt: build $step"
done
wait "$builder" || { grep -B2 -A12 -m3 'error' "$work/qt-build.log" >&2 || tail -40 "$work/qt-build.log" >&2
                     die "Qt's build failed (log: $work/qt-build.log)"; }
say "Qt: install"
cmake --install "$work/qt-build" >"$work/qt-install.log" 2>&1 \
    || { tail -30 "$work/qt-install.log" >&2; die "Qt's install failed"; }
find "$stage" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Licence texts of what a package ships.
mkdir -p "$stage/licenses"
cp "$qt_tree/LICENSES/"LGPL-3.0-only.txt "$qt_tree/LICENSES/"GPL-3.0-only.txt "$stage/licenses/" 2>/dev/null \
    || cp "$qt_tree"/LICENSE.LGPL3 "$qt_tree"/LICENSE.GPL3 "$stage/licenses/" 2>/dev/null || true
cp "$qt_tree/debian/copyright" "$stage/licenses/qt6-base-copyright.txt"
cp "$png_tree/LICENSE" "$stage/licenses/libpng-LICENSE.txt"
(cd "$work/src" && ls ./*.dsc) > "$stage/.complete"
rm -rf "$prefix"
mv "$stage" "$prefix"
rm -rf "$work"
say "done: $prefix"
echo "$prefix"
