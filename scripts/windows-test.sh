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
# The Qt the build was made with (its DLLs are loaded from there).
prefix="$(sed -n 's/^MORVEX_MINGW_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")"
[ -d "$prefix/bin" ] || { echo "$build was not configured by scripts/windows-build.sh (no Qt for MinGW)" >&2; exit 1; }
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
# (ctest would wait for them for ever), so every Wine start-up writes to a log
# file; each step has its time limit, and the server is ended with
# wineserver -k (then killed, if it does not go) whatever happens.
logs="$build/wine-logs"
rm -rf "$logs"
mkdir -p "$logs"
server_pid() {   # this prefix's server (its name is wineserver or wineserver64)
    local dir
    for dir in /proc/[0-9]*; do
        [[ "$(cat "$dir/comm" 2>/dev/null)" == wineserver* ]] || continue
        tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "${dir#/proc/}"
    done
    return 0
}
stop_wine() {
    local status=$? pids pid
    pids="$(server_pid)"
    # The server and Wine's own helper processes (services, the desktop) are
    # no children of this script: their CPU time is counted here.
    local dir ticks=0 used
    for dir in /proc/[0-9]*; do
        [ "${dir#/proc/}" != $$ ] || continue
        tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        used="$(sed 's/^.*) //' "$dir/stat" 2>/dev/null | awk '{ print $12 + $13 }' || true)"
        [[ "$used" =~ ^[0-9]+$ ]] && ticks=$((ticks + used))
    done
    echo "windows-test: Wine's server and helpers used $((ticks / $(getconf CLK_TCK))) CPU-s" >&2
    timeout 30 wineserver -k </dev/null >/dev/null 2>&1 || true
    for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
    exit "$status"
}
trap stop_wine EXIT
trap 'exit 130' INT TERM
# step NAME SECONDS COMMAND...: one Wine step, its output kept; a failure or
# a step over its time shows the end of that output.
step() {
    local name="$1" seconds="$2" status=0
    shift 2
    timeout -k 10 "$seconds" "$@" </dev/null >"$logs/$name.log" 2>&1 || status=$?
    if [ "$status" != 0 ]; then
        [ "$status" = 124 ] && echo "windows-test: $name took over $seconds s" >&2
        echo "windows-test: $name failed (exit $status); the end of its output:" >&2
        tail -30 "$logs/$name.log" >&2
        exit 1
    fi
}
step wineserver 60 wineserver -p
step wineboot 300 wineboot --init
# The desktop process (explorer.exe) starts with the first program that uses
# windows, and would hold that program's output open: a widget test program
# that lists its tests starts it here.
warm_up="$(find "$build/tests" -name 'widgets_tests.exe' | head -1)"
[ -z "$warm_up" ] || step warm-up 300 wine "$warm_up" --gtest_list_tests

# Each test has 5 minutes; the whole run 40, so that anything that still
# hangs (a Wine helper holding ctest's pipe) fails the run instead of stalling it.
status=0
timeout -k 30 2400 ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 300 --no-tests=error \
    "$@" </dev/null || status=$?
if [ "$status" = 124 ]; then
    echo "windows-test: the tests took over 40 minutes" >&2
    exit 1
fi
# Wine on a very busy machine now and then fails to start a test program (it
# ends at once, with no output). The tests that failed are run once more, on
# their own; any that passes then is named here, and the run passes only when
# all of them do.
failed="$build/Testing/Temporary/LastTestsFailed.log"
if [ "$status" != 0 ] && [ -s "$failed" ] && [ "$(wc -l <"$failed")" -le 10 ]; then
    cp "$failed" "$logs/failed-first.log"
    echo "windows-test: running the $(wc -l <"$failed") failed test(s) again" >&2
    status=0
    timeout -k 30 600 ctest --test-dir "$build" --output-on-failure --timeout 300 --rerun-failed </dev/null || status=$?
    if [ "$status" = 0 ]; then
        echo "windows-test: these failed once and passed when run again:" >&2
        cut -d: -f2- "$logs/failed-first.log" | sed 's/^/    /' >&2
    fi
fi
exit "$status"
