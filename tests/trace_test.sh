#!/usr/bin/env bash
# --trace: the whole show headless writes a Trace Event file (a JSON object with
# "traceEvents", times in microseconds of virtual time) whose scene starts are the
# frames the run's summary reports, each marked with the mode it shows, with a slice
# for every frame and the timer interrupts counted, no two slices of a track
# overlapping; the same run twice gives the same file; and with the trace
# on, the frames and the sound are byte for byte those of a run without it.
#
#   trace_test.sh DRAVEL DATA_DIR
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/script_checks.sh"
skip_without jq

run() {  # NAME EXTRA-OPTIONS...
  local name=$1
  shift
  "$dravel" --headless --keys 36 --data "$data" --snap "2100:$work/$name.png" --snap "10000:$work/$name-2.png" \
    --wav "$work/$name.wav" "$@" >/dev/null 2>"$work/$name.err" </dev/null || fail "$name: status $? ($(cat "$work/$name.err"))"
}
run plain
run traced --trace "$work/show.json"
run again --trace "$work/again.json"

jq -e '.traceEvents | type == "array" and length > 0' "$work/show.json" >/dev/null || fail "not a JSON object with traceEvents"
jq -e '[.traceEvents[] | select(.ph == "X" or .ph == "i") | (.ts | type == "number") and (.pid | type == "number")
        and (.tid | type == "number") and (.ph == "i" or (.dur | type == "number" and . >= 0))] | all' \
  "$work/show.json" >/dev/null || fail "an event without a numeric ts, pid, tid or dur"

# "scenes began at frame 0 (title, 0.00 s), 2026 (scroller, ...), ..."
summary=$(grep -o 'scenes began at frame .*' "$work/plain.err" | sed 's/ ([^)]*)//g; s/scenes began at frame //; s/, /,/g')
traced=$(jq -r '[.traceEvents[] | select(.ph == "i" and (.name | startswith("scene start"))) | .args.frame] | join(",")' \
  "$work/show.json")
[ -n "$summary" ] && [ "$summary" = "$traced" ] || fail "scene starts: trace '$traced', summary '$summary'"
marks=$(jq -r '[.traceEvents[] | select(.ph == "i") | "\(.args.scene) \(.args.mode) \(.args["chain 4"])"] | join(",")' \
  "$work/show.json")
[ "$marks" = "title 13h on,scroller 13h off,phone list 13h on,credits 13h off" ] ||
  fail "scene names and the modes they show: '$marks'"

# Slices on one track nest or follow each other, also to a reader that reads the
# microseconds as a double and truncates the nanoseconds, as Perfetto does.
overlaps=$(jq -c '
  def overlaps(ns):
    [.traceEvents[] | select(.ph == "X") | (.ts | ns) as $s | {track: "\(.pid)/\(.tid)", s: $s, e: ($s + (.dur | ns))}]
    | group_by(.track)
    | map(sort_by([.s, -.e])
          | reduce .[] as $x ({open: [], n: 0};
              .open |= until(length == 0 or .[-1] > $x.s; .[:-1])
              | if (.open | length) > 0 and $x.e > .open[-1] then .n += 1 else . end
              | .open += [$x.e])
          | .n)
    | add;
  [overlaps(. * 1000 | round), overlaps(. * 1000 | floor)]' "$work/show.json")
[ "$overlaps" = "[0,0]" ] || fail "slices that overlap, read as nanoseconds rounded and truncated: $overlaps"

# One frame slice a frame, at 70.086 frames a second of virtual time.
total=$(sed -n 's/.*the run took \([0-9]*\) frames.*/\1/p' "$work/plain.err")
frames=$(jq '[.traceEvents[] | select(.ph == "X" and (.name | startswith("frame ")))] | length' "$work/show.json")
[ "$frames" -ge "$total" ] && [ "$frames" -le $((total + 1)) ] || fail "$frames frame slices for a run of $total frames"
frame_100=$(jq '.traceEvents[] | select(.name == "frame 100") | .ts | floor' "$work/show.json")
[ "$frame_100" = 1426812 ] || fail "frame 100 at ${frame_100} us, expected 1426812"
# At 25 kHz (divisor 47) a whole frame holds 362 or 363 timer interrupts (the
# first and the last frame of playback only part of them).
counts=$(jq -r '[.traceEvents[] | select(.ph == "X" and .tid == 3 and .args.divisor == 47) | .args.interrupts]
                | .[1:-1] | unique | join(",")' \
  "$work/show.json")
[ "$counts" = "362,363" ] || fail "timer interrupts a frame at 25 kHz: '$counts', expected 362,363"
jq -e '[.traceEvents[] | select(.ph == "X" and (.name | startswith("int 21h 3Dh open file")))] | length == 4' \
  "$work/show.json" >/dev/null || fail "not four DOS opens"
jq -e '[.traceEvents[] | select(.ph == "X" and (.name | startswith("VGA DAC")))] | length > 0' "$work/show.json" >/dev/null ||
  fail "no DAC writes"

cmp -s "$work/show.json" "$work/again.json" || fail "two runs gave different traces"
for file in .png -2.png .wav; do
  cmp -s "$work/plain$file" "$work/traced$file" || fail "traced$file differs from the run without --trace"
done

# A file that cannot be written is refused before the run starts.
out=$("$dravel" --headless --keys 36 --data "$data" --trace "$work/missing/dir/t.json" </dev/null 2>&1)
status=$?
[ "$status" -eq 1 ] && grep -q "cannot create .*t.json: No such file or directory" <<<"$out" &&
  ! grep -q "Select Sound" <<<"$out" ||
  fail "unwritable trace: status $status, output: $out"

finish "trace"
