#!/usr/bin/env bash
# Runs every fuzz target in BUILD for a bounded time, starting from its seed
# corpus (fuzz/corpus/<target>). A target with seeds at the line table's edge
# (fuzz/edge_seeds.sh) spends a third of its time on the corpus with those
# seeds, then the rest on the corpus alone: inputs of 60000 lines run a
# hundred times slower, and would otherwise leave the short ones little time.
# Fails on the first crash.
# Every run starts from the same random seed (MORVEX_FUZZ_SEED, 1 by default),
# so that a run on a slower machine tries a prefix of the inputs a run of the
# same length tried here; set another seed to look further.
# Usage: fuzz/run_all.sh BUILD TOTAL_SECONDS
set -euo pipefail
build="$(cd "$1" && pwd)"
total="${2:-60}"
here="$(cd "$(dirname "$0")" && pwd)"
seed="${MORVEX_FUZZ_SEED:-1}"
targets=()
for exe in "$build"/fuzz_*; do [ -x "$exe" ] && targets+=("$exe"); done
[ ${#targets[@]} -eq 0 ] && { echo "no fuzz targets in $build"; exit 1; }
each=$(( total / ${#targets[@]} ))
[ "$each" -lt 5 ] && each=5

# run EXE NAME SECONDS SEEDS...: fuzzes from a scratch copy of the seeds (a run
# straight on a corpus folder fills it).
run() {
    local exe="$1" label="$2" seconds="$3"
    shift 3
    local work from
    work="$(mktemp -d)"
    for from in "$@"; do cp -r "$from"/. "$work"/ 2>/dev/null || true; done
    echo "-- $label for ${seconds}s"
    (cd "$work" && "$exe" -seed="$seed" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 \
        -print_final_stats=0 "$work" >"$work.log" 2>&1) || { tail -50 "$work.log"; rm -rf "$work"; exit 1; }
    tail -1 "$work.log"
    rm -rf "$work" "$work.log"
}

edge="$(mktemp -d)"
trap 'rm -rf "$edge"' EXIT
for exe in "${targets[@]}"; do
    name="$(basename "$exe")"
    seeds="$here/corpus/$name"
    rm -rf "${edge:?}"/*
    "$here/edge_seeds.sh" "$name" "$edge"
    if [ -n "$(ls -A "$edge")" ]; then
        run "$exe" "$name with the seeds at the table's edge" $(( (each + 2) / 3 )) "$seeds" "$edge"
        run "$exe" "$name" $(( each - (each + 2) / 3 )) "$seeds"
    else
        run "$exe" "$name" "$each" "$seeds"
    fi
done
