#!/usr/bin/env bash
# Builds Morvex2 and runs every test: the normal build, the address/undefined
# sanitizer build, the install check, a bounded run of each fuzz target, and
# the Windows build (Qt for MinGW from scripts/windows-qt.sh's cache, built
# there first when it is missing) with all its tests under Wine, among them the
# comparison of morvex2-cli.exe's output with the Linux tool's.
# Exits non-zero when anything fails. MORVEX_WINDOWS=0 leaves Windows out;
# MORVEX_JOBS sets the parallel jobs (default: the number of cores).
# Each stage ends with its wall time and the CPU-seconds (user and system) of
# all it ran, and the run ends with the table of them: the figures to set
# against the time a smaller machine has.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
jobs="${MORVEX_JOBS:-$(nproc)}"
export QT_QPA_PLATFORM=offscreen

times_dir="$(mktemp -d)"
trap 'rm -rf "$times_dir"' EXIT
# The CPU time of this shell's finished children, from bash's own `times`
# (run here, not in a subshell, whose children it would count instead).
children_cpu() { awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); printf "%.1f", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$1"; }
# stage NAME COMMAND...: runs one stage and notes its times.
stage() {
    local name="$1" started=$SECONDS
    shift
    echo "== $name"
    times >"$times_dir/before"
    "$@"
    times >"$times_dir/after"
    local cpu
    cpu="$(awk -v a="$(children_cpu "$times_dir/before")" -v b="$(children_cpu "$times_dir/after")" \
        'BEGIN { printf "%.0f", b - a }')"
    printf '%-46s %6d s %8d CPU-s\n' "$name" $((SECONDS - started)) "$cpu" | tee -a "$times_dir/table"
}

build_dir() {   # build_dir DIR CMAKE_OPTIONS...: configures and builds
    local dir="$1"
    shift
    cmake -S "$root" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$jobs"
}
fuzz_build() ( export CC=clang CXX=clang++; build_dir "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEX_FUZZ=ON; )
qt_for_mingw() { "$root/scripts/windows-qt.sh" >/dev/null; }
sanitizer_env=(ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$root/scripts/lsan_suppressions.txt"
               UBSAN_OPTIONS=print_stacktrace=1)

stage "normal build" build_dir "$root/build/test" -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage "normal tests" ctest --test-dir "$root/build/test" --output-on-failure --parallel "$jobs"

stage "sanitizer build (address, undefined)" build_dir "$root/build/asan" \
    -DCMAKE_BUILD_TYPE=Debug -DMORVEX_SANITIZE=ON -DMORVEX_BENCH=OFF
stage "sanitizer tests" env "${sanitizer_env[@]}" \
    ctest --test-dir "$root/build/asan" --output-on-failure --parallel "$jobs" -LE install

stage "fuzz targets build (clang)" fuzz_build
stage "fuzz targets run (bounded)" "$root/fuzz/run_all.sh" "$root/build/fuzz" "${MORVEX_FUZZ_SECONDS:-120}"

if [ "${MORVEX_WINDOWS:-1}" != 0 ]; then
    # Qt for MinGW: from the cache, or built into it (the long part on a fresh machine).
    stage "Qt for MinGW (cache or build)" qt_for_mingw
    stage "Windows build (MinGW)" env MORVEX_JOBS="$jobs" MORVEX_LINUX_CLI="$root/build/test/morvex2-cli" \
        "$root/scripts/windows-build.sh" "$root/build/windows-test"
    stage "Windows tests (Wine)" env MORVEX_JOBS="$jobs" "$root/scripts/windows-test.sh" "$root/build/windows-test"
fi

echo "== times ($jobs jobs)"
cat "$times_dir/table"
awk '{ wall += $(NF - 3); cpu += $(NF - 1) } END { printf "%-46s %6d s %8d CPU-s\n", "all", wall, cpu }' "$times_dir/table"
echo "== all tests passed"
