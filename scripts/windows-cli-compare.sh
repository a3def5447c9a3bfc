#!/usr/bin/env bash
# Runs morvex2-cli.exe (under Wine) and the Linux morvex2-cli on the same files
# with the same commands, and compares what they give byte for byte: standard
# output, standard error, the exit status and the file each command writes.
#
#     scripts/windows-cli-compare.sh LINUX_CLI WINDOWS_CLI_EXE
#
# The files: the sample, the test fixtures, a share of the seeds of the
# mission, check and kill frenzy fuzz targets (MORVEX_COMPARE_SEEDS of each,
# default 25) and, for render-map, city map seeds. Both tools get the same
# relative names from the repository's top folder and write to the same name,
# so that messages naming a file read the same. Runs MORVEX_JOBS at once; a
# Wine server kept running for the whole run (as scripts/windows-test.sh does)
# saves most of the time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux_cli="$(realpath "${1:?usage: windows-cli-compare.sh LINUX_CLI WINDOWS_CLI_EXE}")"
windows_cli="$(realpath "${2:?usage: windows-cli-compare.sh LINUX_CLI WINDOWS_CLI_EXE}")"
seeds="${MORVEX_COMPARE_SEEDS:-25}"
jobs="${MORVEX_JOBS:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$root"

shopt -s nullglob
missions=(examples/Mission.ini tests/data/*/*.ini)
for corpus in fuzz/corpus/fuzz_mission fuzz/corpus/fuzz_check fuzz/corpus/fuzz_kill_frenzy; do
    some=("$corpus"/*)
    missions+=("${some[@]:0:$seeds}")
done
maps=(fuzz/corpus/fuzz_city_map/*)
maps=("${maps[@]:0:$seeds}")

# The command lines, one a line; OUT.ext stands for the file a command writes.
{
    for file in "${missions[@]}"; do
        printf '%s\n' "levels $file" "check $file --json" "resave $file OUT.ini"
        # The first level the Linux tool finds, and one that is not there.
        tag="$("$linux_cli" levels "$file" 2>/dev/null | grep -o '^\[[0-9]*\]' | head -1 || true)"
        for t in $tag "[9999]"; do
            printf '%s\n' "objects $file $t" "program $file $t" "check $file $t" \
                "insert $file $t parked -o OUT.ini" "kill-frenzy $file $t -o OUT.ini" \
                "move $file $t parked 1 10 20 -o OUT.ini"
        done
    done
    for map in "${maps[@]}"; do printf '%s\n' "render-map $map OUT.bmp" "render-map $map OUT.png"; done
    printf '%s\n' "levels no/such/file.ini" "frobnicate" "levels" "check"
} > "$work/commands"

# One comparison; prints a report when the two differ.
compare_one() {
    local n="$1" line="$2" dir="$work/run-$1"
    mkdir -p "$dir"
    local -a words
    read -r -a words <<<"$line"
    words=("${words[@]//OUT/$dir/out}")
    local out=""
    for w in "${words[@]}"; do [[ "$w" == "$dir/out."* ]] && out="$w"; done
    local linux_status=0 windows_status=0
    timeout 60 "$linux_cli" "${words[@]}" >"$dir/linux.out" 2>"$dir/linux.err" </dev/null || linux_status=$?
    if [ -n "$out" ] && [ -e "$out" ]; then mv "$out" "$dir/linux.file"; fi
    # Wine on a very busy machine now and then fails to start a program (its
    # loader exits with a message of its own, or with none): such a run, when
    # its status differs, is made again, twice at most, and the report says so.
    local attempt
    for attempt in 1 2 3; do
        windows_status=0
        [ -z "$out" ] || rm -f "$out"
        timeout 120 wine "$windows_cli" "${words[@]}" >"$dir/windows.out" 2>"$dir/windows.err" </dev/null \
            || windows_status=$?
        [ "$windows_status" != "$linux_status" ] || break
        [ ! -s "$dir/windows.out" ] && { [ ! -s "$dir/windows.err" ] || grep -q '^wine' "$dir/windows.err"; } || break
        [ "$attempt" = 3 ] || echo "RETRIED: morvex2-cli $line (Windows run $attempt: exit $windows_status, $(head -c 200 "$dir/windows.err" | tr '\n' ' '))"
    done
    if [ -n "$out" ] && [ -e "$out" ]; then mv "$out" "$dir/windows.file"; fi
    local same=1
    [ "$linux_status" = "$windows_status" ] || same=0
    cmp -s "$dir/linux.out" "$dir/windows.out" || same=0
    cmp -s "$dir/linux.err" "$dir/windows.err" || same=0
    if [ -e "$dir/linux.file" ] || [ -e "$dir/windows.file" ]; then
        cmp -s "$dir/linux.file" "$dir/windows.file" 2>/dev/null || same=0
    fi
    if [ "$same" = 0 ]; then
        echo "DIFFERENT: morvex2-cli $line (exit $linux_status / $windows_status)"
        diff <(cat "$dir/linux.out" "$dir/linux.err") <(cat "$dir/windows.out" "$dir/windows.err") | head -8 || true
    else
        rm -rf "$dir"
    fi
}
export -f compare_one
export linux_cli windows_cli work

runs="$(wc -l < "$work/commands")"
awk '{ print NR "\t" $0 }' "$work/commands" \
    | xargs -d '\n' -P "$jobs" -I{} bash -c 'IFS=$'"'"'\t'"'"' read -r n line <<<"$1"; compare_one "$n" "$line"' _ {} \
    > "$work/report"
cat "$work/report"
differences="$(grep -c '^DIFFERENT' "$work/report" || true)"
echo "morvex2-cli.exe and the Linux morvex2-cli: $runs runs, $differences different"
[ "$differences" = 0 ]
