#!/usr/bin/env bash
# Peak memory (maximum resident set) of `morvex2-cli levels` on large inputs:
# files of 1 GB and more are refused without being loaded, and a file just
# under the size cap is held once, not twice.
# Usage: bench/cli_peak_memory.sh [MORVEX2_CLI]   (default build/dev/morvex2-cli)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$root/build/dev/morvex2-cli}"
[ -x "$cli" ] || { echo "no $cli: build it first"; exit 1; }
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time)"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mib=$((1024 * 1024))

# 1 GB of ordinary short lines, really on disk.
# (yes and tr end on the closed pipe: not a failure here.)
set +o pipefail
yes '1 (10,20,4) PARKED 0 0' | tr '\n' '\r' | head -c $((1024 * mib)) >"$work/lines-1g.ini"
set -o pipefail
# 1 GB and 10 GB of nothing (sparse), after one level header.
printf '[1]\r\n' >"$work/sparse-1g.ini" && truncate -s 1G "$work/sparse-1g.ini"
printf '[1]\r\n' >"$work/sparse-10g.ini" && truncate -s 10G "$work/sparse-10g.ini"
# 60001 lines in the first 120 KB of a file just under the cap: reading stops there.
{ printf '[1]\r\n'; head -c 120000 /dev/zero | tr '\0' '\r'; } >"$work/early-60001.ini"
truncate -s $((64 * mib - 1)) "$work/early-60001.ini"
# 60000 lines of about 1 KB each (60 MB), read whole.
line="$(head -c 1000 /dev/zero | tr '\0' 'x')"
{ printf '[1]\r\n'; for _ in $(seq 2 60000); do printf '%s\r\n' "$line"; done; } >"$work/full-60m.ini"
# One line of exactly the cap (64 MiB), read whole.
printf '[1]' >"$work/one-line-64m.ini" && truncate -s $((64 * mib)) "$work/one-line-64m.ini"

printf '%-18s %12s %8s %s\n' "input" "size" "peak MB" "result"
for name in lines-1g sparse-1g sparse-10g early-60001 full-60m one-line-64m; do
    file="$work/$name.ini"
    set +e
    /usr/bin/time -f '%M' -o "$work/peak" "$cli" levels "$file" >"$work/out" 2>"$work/err"
    status=$?
    set -e
    peak_kb="$(tail -1 "$work/peak")"
    [ "$status" -eq 0 ] && said="$work/out" || said="$work/err"
    result="exit $status: $(sed "s|$work/||" "$said" | tr '\n' ' ' | head -c 70)"
    printf '%-18s %12s %8s %s\n' "$name" "$(stat -c %s "$file")" "$((peak_kb / 1024))" "$result"
done
