#!/usr/bin/env bash
# Runs the tests of a Windows build (scripts/windows-build.sh) under Wine, on
# Qt's offscreen platform, with one Wine server for the whole run.
#
#     scripts/windows-test.sh BUILD_DIR [ctest options...]
#
# Exits non-zero when a test fails. The Wine prefix lives in BUILD_DIR, so a
# run touches nothing of the user's own Wine set-up.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: windows-test.sh BUILD_DIR [ctest options]}" && pwd)"
shift
prefix="$("$root/scripts/windows-qt.sh" --folder)"
jobs="${MORVEX_JOBS:-$(nproc)}"

# A Windows path (Z:\...) for a folder of this machine.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

export WINEPREFIX="$build/wine"
mkdir -p "$WINEPREFIX"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The DLLs the programs load: Qt's and the MinGW runtime's, found in place.
runtime="$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libstdc++-6.dll)")")"
pthread="$(dirname "$(realpath "$(x86_64-w64-mingw32-g++-posix -print-file-name=libwinpthread-1.dll)")")"
WINEPATH="$(windows_path "$prefix/bin");$(windows_path "$runtime");$(windows_path "$pthread")"
export WINEPATH
# Wine hands no QT_ variable to a program; WINEQT_... arrives as QT_... (each
# widget test also has these, with its fonts folder, from the build).
export WINEQT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

# One server for the whole run. Its helpers must not hold ctest's output open
# (ctest would wait for them for ever), so every Wine start-up writes to
# /dev/null; the server is ended with wineserver -k, whatever happens.
stop_wine() { wineserver -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT
wineserver -p </dev/null >/dev/null 2>&1
timeout 300 wineboot --init </dev/null >/dev/null 2>&1 || { echo "wineboot failed" >&2; exit 1; }
# The desktop process (explorer.exe) starts with the first program that uses
# windows, and would hold that program's output open: a widget test program
# that lists its tests starts it here.
warm_up="$(find "$build/tests" -name 'widgets_tests.exe' | head -1)"
if [ -n "$warm_up" ]; then
    timeout 300 wine "$warm_up" --gtest_list_tests </dev/null >/dev/null 2>&1 || { echo "$warm_up does not start" >&2; exit 1; }
fi

# Each test has 5 minutes; the whole run 40, so that anything that still
# hangs (a Wine helper holding ctest's pipe) fails the run instead of stalling it.
timeout -k 30 2400 ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300 --no-tests=error \
    "$@" </dev/null
