#!/usr/bin/env bash
# The editor's resident memory with a full mission file at 400 %, and its zoom
# from the command to the painted canvas.
# Usage: bench/editor_memory.sh BUILD_DIR   (a build with MORVEX_BENCH on, e.g. build/release)
#
# Three runs of BUILD_DIR/bench/editor_memory: a bare Qt main window, the
# editor on the small sample file, and the editor on a generated full file
# (59900 lines, a 30000-object level), each at 400 % after zooming back and
# forth. What the editor holds over the bare window is set against the file's
# size, with nothing taken off: the target is 3 x the file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_DIR}" && pwd)"
driver="$build/bench/editor_memory"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The runs read and write no settings of the user's.
export XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

"$driver" write "$work/full.ini" >/dev/null
cd "$build" # the install folder the editor finds its pictures in
field() { awk -v key="$1" -v n="$2" '$1 == key { print $n }'; }
bare="$("$driver" bare 2>/dev/null)"
small="$("$driver" editor "$root/examples/Mission.ini" 2>/dev/null)"
full="$("$driver" editor "$work/full.ini" 2>/dev/null)"

file_kb=$(( $(stat -c %s "$work/full.ini") / 1024 ))
bare_kb=$(field bare 3 <<<"$bare")
small_kb=$(field zoomed 3 <<<"$small")
full_kb=$(field zoomed 3 <<<"$full")
full_peak_kb=$(field zoomed 5 <<<"$full")
echo "full file:                    $file_kb kB ($(field objects 2 <<<"$full") objects on the map)"
echo "bare Qt window:               $bare_kb kB resident"
echo "editor, sample file, 400 %:   $small_kb kB resident"
echo "editor, full file, 400 %:     $full_kb kB resident, $full_peak_kb kB at the peak"
echo "full file over a bare window: $(( full_kb - bare_kb )) kB = $(awk -v a=$((full_kb - bare_kb)) -v f=$file_kb 'BEGIN { printf "%.2f", a / f }') x the file (target 3)"
echo "sample over a bare window:    $(( small_kb - bare_kb )) kB"
echo "zoom to 400 %, command to painted (ms): $(grep zoom_to_400_ms <<<"$full" | cut -d' ' -f2-) (target: 8 at the most)"
