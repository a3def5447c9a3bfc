#!/usr/bin/env bash
# Runs every fuzz target in BUILD for a bounded time, starting from its seed
# corpus (fuzz/corpus/<target>). Fails on the first crash.
# Usage: fuzz/run_all.sh BUILD TOTAL_SECONDS
set -euo pipefail
build="$(cd "$1" && pwd)"
total="${2:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
targets=()
for exe in "$build"/fuzz_*; do [ -x "$exe" ] && targets+=("$exe"); done
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets in $build"; exit 1; }
each=$(( total / ${#targets[@]} ))
[ "$each" -lt 5 ] && each=5
for exe in "${targets[@]}"; do
    name="$(basename "$exe")"
    seeds="$here/corpus/$name"
    work="$(mktemp -d)"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
    echo "-- $name for ${each}s"
    (cd "$work" && "$exe" -max_total_time="$each" -max_len=65536 -rss_limit_mb=4096 \
        -print_final_stats=0 "$work" >"$work.log" 2>&1) || { tail -50 "$work.log"; rm -rf "$work"; exit 1; }
    tail -1 "$work.log"
    rm -rf "$work" "$work.log"
done
