#!/usr/bin/env bash
# Cross-builds the Windows programs (morvex2.exe, morvex2-cli.exe) and their
# test programs with MinGW, against the Qt that scripts/windows-qt.sh builds
# (or finds in its cache).
#
#     scripts/windows-build.sh [BUILD_DIR] [cmake --build options...]
#
# BUILD_DIR defaults to build/windows. The tests then run under Wine with
# scripts/windows-test.sh BUILD_DIR, and `cmake --build BUILD_DIR --target
# package` makes the zip. With MORVEX_LINUX_CLI naming a Linux morvex2-cli, the
# tests include the byte-for-byte comparison of the two tools' output.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/windows}"
shift || true
jobs="${MORVEX_JOBS:-$(nproc)}"

prefix="$("$root/scripts/windows-qt.sh")"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi

# -O2 as the Linux build has it: g++ 12 gives false -Wrestrict alarms at -O3.
echo "== Windows build in $build" >&2
cmake -S "$root" -B "$build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DMORVEX_MINGW_PREFIX="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DMORVEX_BENCH=OFF \
      -DCMAKE_CROSSCOMPILING_EMULATOR=wine -DMORVEX_LINUX_CLI="${MORVEX_LINUX_CLI:-}" \
      "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs" "$@"
