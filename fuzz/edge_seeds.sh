#!/usr/bin/env bash
# Writes seeds at the line table's edge for one fuzz target into a folder. They
# are made here rather than kept in fuzz/corpus because each is 60 KB of almost
# nothing. Lines end in a lone CR so that 60001 lines stay below -max_len.
#   fuzz_mission:     59999, 60000 and 60001 lines; a long level with no end
#                     marker; and a pair that must run in this order: a
#                     60000-line file whose last line is an object line, then
#                     a short file whose level has no end marker, so that its
#                     scan runs on into the first file's lines above line_count.
#                     libFuzzer runs the seeds smallest first, so the second of
#                     the pair is padded with one long line to be the larger.
#   fuzz_kill_frenzy: a closed level in files of 59990 and 60000 lines, where
#                     the frenzy's lines no longer fit.
# Usage: fuzz/edge_seeds.sh TARGET FOLDER
set -euo pipefail
target="$1"
out="$2"

crs() { head -c "$1" /dev/zero | tr '\0' '\r'; }
object='1 (1,1,4) PARKED 0 0\r'
level_head='[1]\ra, 22, nyc.cmp, 0,\r100 1 1 1 1 0\r'

case "$target" in
fuzz_mission)
    crs 60001 >"$out/edge_60001_lines"
    { printf '[1]\r'; crs 59997; printf "$object"; } >"$out/edge_59999_lines"
    { printf '[1]\r'; crs 59998; printf "$object"; } >"$out/edge_60000_lines_object_last"
    { printf '[1]\r2 (2,2,4) PLAYER 0 0\r;'; head -c 60100 /dev/zero | tr '\0' ';'; printf '\r'; } \
        >"$out/edge_unclosed_level_after_60000_lines"
    {
        printf "$level_head"
        for i in $(seq 1 1800); do printf '%d 1 (%d,%d,4) PARKED 0 0\r' "$i" $((i % 256)) $((i / 256)); done
    } >"$out/edge_long_unclosed_level"
    ;;
fuzz_kill_frenzy)
    for lines in 59990 60000; do
        { printf '\0\0\0\0\0\0\0\0\0'; printf "$level_head$object"'-1\r'; crs $((lines - 6)); printf -- '-1\r'; } \
            >"$out/edge_${lines}_lines"
    done
    ;;
esac
