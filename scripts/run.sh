#!/usr/bin/env bash
# Builds Morvex2 and starts the editor, by default on the shipped sample file.
# Usage: scripts/run.sh [Mission.ini]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# A path given relative to where the command was typed, taken before any cd.
file="$(realpath -m "${1:-$root/examples/Mission.ini}")"
"$root/scripts/setup.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEX_TESTS=OFF -DMORVEX_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target morvex2
cd "$build"
exec "$build/morvex2" "$file"
