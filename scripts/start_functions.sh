#!/usr/bin/env bash
# Writes src/shell/start_functions.txt: the editor's functions that run from its
# start until a full file's level lies on the map at 400 % (the run of
# bench/editor_memory.sh), which the build lays out together
# (cmake/start_order.cmake). Run it again after large changes to what the
# editor does at start; a stale list costs memory, not correctness.
# Usage: scripts/start_functions.sh BUILD_DIR   (a Release build with MORVEX_BENCH on; needs valgrind)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)"
driver="$build/bench/editor_memory"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

"$driver" write "$work/full.ini" >/dev/null
cd "$build"
EDITOR_MEMORY_EXIT_AT_ZOOMED=1 valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/calls" \
    "$driver" editor "$work/full.ini" >/dev/null 2>&1
# Every function of the driver's own code that ran, as the linker names it...
callgrind_annotate --threshold=100 "$work/calls" 2>/dev/null |
    awk -v obj="[$driver]" '$NF == obj { name = $(NF - 1); sub(/^[^:]*:/, "", name); print name }' |
    sort -u >"$work/ran"
# ...that the editor itself holds (not the driver's own functions).
nm --defined-only "$build/morvex2" | awk '$2 ~ /^[tTwW]$/ { print $3 }' | sort -u >"$work/editor"
comm -12 "$work/ran" "$work/editor" >"$root/src/shell/start_functions.txt"
echo "$(wc -l <"$root/src/shell/start_functions.txt") functions in src/shell/start_functions.txt"
