#!/usr/bin/env bash
# Builds Morvex2 and runs every test: the normal build, the address/undefined
# sanitizer build, the install check and a bounded run of each fuzz target.
# Exits non-zero when anything fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

echo "== normal build"
cmake -S "$root" -B "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/test" --parallel "$jobs"
ctest --test-dir "$root/build/test" --output-on-failure --parallel "$jobs"

echo "== sanitizer build (address, undefined)"
cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DMORVEX_SANITIZE=ON -DMORVEX_BENCH=OFF >/dev/null
cmake --build "$root/build/asan" --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan_suppressions.txt" \
    UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build/asan" --output-on-failure --parallel "$jobs" -LE install

echo "== fuzz targets (libFuzzer, bounded)"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEX_FUZZ=ON >/dev/null
cmake --build "$root/build/fuzz" --parallel "$jobs"
"$root/fuzz/run_all.sh" "$root/build/fuzz" "${MORVEX_FUZZ_SECONDS:-120}"

echo "== all tests passed"
