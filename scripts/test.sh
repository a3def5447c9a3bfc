#!/usr/bin/env bash
# Builds Morvex2 and runs every test: the normal build, the address/undefined
# sanitizer build, the install check, a bounded run of each fuzz target, and
# the Windows build (Qt for MinGW from scripts/windows-qt.sh's cache, built
# there first when it is missing) with all its tests under Wine, among them the
# comparison of morvex2-cli.exe's output with the Linux tool's.
# Exits non-zero when anything fails. MORVEX_WINDOWS=0 leaves Windows out.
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

if [ "${MORVEX_WINDOWS:-1}" != 0 ]; then
    echo "== Windows build (MinGW) and its tests under Wine"
    MORVEX_JOBS="$jobs" MORVEX_LINUX_CLI="$root/build/test/morvex2-cli" \
        "$root/scripts/windows-build.sh" "$root/build/windows-test"
    MORVEX_JOBS="$jobs" "$root/scripts/windows-test.sh" "$root/build/windows-test"
fi

echo "== all tests passed"
