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
    run "check $base" check "$file"
    run "check --json $base" check "$file" --json
    tags=$("$old" levels "$file" 2>/dev/null | grep -o '^\[[0-9]*\]' )
    [ -n "$tags" ] || tags="[1]"
    for tag in $tags; do
        run "objects $base $tag" objects "$file" "$tag"
        run "objects --all $base $tag" objects "$file" "$tag" --all
        run "program $base $tag" program "$file" "$tag"
        run "check $base $tag" check "$file" "$tag"
        for kind in parked powerup player; do
            run "insert $kind $base $tag" insert "$file" "$tag" "$kind" -o @OUT
            run "insert $kind $base $tag (standard output)" insert "$file" "$tag" "$kind"
        done
        for kind in PARKED POWERUP PLAYER TRIGGER FUTURECAR; do
            for index in 1 2 999999; do
                run "delete $kind $index $base $tag" delete "$file" "$tag" "$kind" $index -o @OUT
                run "move $kind $index $base $tag" move "$file" "$tag" "$kind" $index 7 9 -o @OUT
            done
            run "delete $kind 1 $base $tag (standard output)" delete "$file" "$tag" "$kind" 1
        done
        run "kill-frenzy $base $tag" kill-frenzy "$file" "$tag" -o @OUT
        run "kill-frenzy tank $base $tag (standard output)" kill-frenzy "$file" "$tag" --style tank
    done
done
echo "$runs runs, $differences differences"
[ $differences -eq 0 ]
