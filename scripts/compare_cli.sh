#!/bin/sh
# Runs two builds of morvex2-cli over the same mission files and commands and
# reports every difference in what they print, their exit status and the files
# they write, byte for byte. For a change that must keep the tool's behaviour.
#
#   scripts/compare_cli.sh OLD_CLI NEW_CLI [FILE.ini ...]
#
# Without files it uses the fixtures under tests/data and the examples.
set -u
old=$1
new=$2
shift 2
here=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
    set -- $(find "$here/tests/data" "$here/examples" -name '*.ini' 2>/dev/null | sort)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differences=0
runs=0

# run NAME ARGS...: the same command with each tool, `@OUT` standing for an
# output file of the tool's own.
run() {
    name=$1
    shift
    for side in old new; do
        tool=$old
        [ $side = new ] && tool=$new
        out="$work/$side.out"
        rm -f "$out"
        args=""
        for a in "$@"; do
            [ "$a" = "@OUT" ] && a=$out
            args="$args '$(printf '%s' "$a" | sed "s/'/'\\\\''/g")'"
        done
        eval "\"$tool\" $args" >"$work/$side.stdout" 2>"$work/$side.stderr"
        echo $? >"$work/$side.status"
        [ -f "$out" ] || : >"$out"
    done
    runs=$((runs + 1))
    for part in stdout stderr status out; do
        if ! cmp -s "$work/old.$part" "$work/new.$part"; then
            echo "differs ($part): $name"
            differences=$((differences + 1))
        fi
    done
}

for file in "$@"; do
    base=$(basename "$file")
    run "levels $base" levels "$file"
    run "resave $base" resave "$file" @OUT
    tags=$("$old" levels "$file" 2>/dev/null | grep -o '^\[[0-9]*\]' )
    [ -n "$tags" ] || tags="[1]"
    for tag in $tags; do
        run "objects $base $tag" objects "$file" "$tag"
        run "program $base $tag" program "$file" "$tag"
        for kind in parked powerup player; do
            run "insert $kind $base $tag" insert "$file" "$tag" "$kind" -o @OUT
        done
        for kind in PARKED POWERUP PLAYER TRIGGER FUTURECAR; do
            run "delete $kind 1 $base $tag" delete "$file" "$tag" "$kind" 1 -o @OUT
            run "move $kind 1 $base $tag" move "$file" "$tag" "$kind" 1 7 9 -o @OUT
        done
        run "kill-frenzy $base $tag" kill-frenzy "$file" "$tag" -o @OUT
    done
done
echo "$runs runs, $differences differences"
[ $differences -eq 0 ]
