#!/usr/bin/env bash
# --beam: frames of the scroller (Sound Blaster at 25 kHz) and of the phone list's
# reveal written headless as JSON and PNG, held against the trace of the same run:
# between two retraces the interrupts and each device's port writes are the
# trace's; every mark lies inside the grid; the scroller's start address is written
# just after the retrace wait, in the blanking before the next retrace latches it;
# two runs write the same bytes; bad values, and files that cannot be made, are
# refused before the run starts.
#
#   beam_test.sh DRAVEL DATA_DIR
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/script_checks.sh"
skip_without jq

scroller=3000
reveal=9900  # the phone list's picture comes back, two palette entries a frame

run() {  # NAME
  local name=$1 f files=()
  for f in $((scroller - 1)) $scroller $((reveal - 1)) $reveal; do files+=(--beam "$f:$work/$name-$f.json"); done
  "$dravel" --headless --keys 36 --data "$data" --esc-at $((reveal + 2)) --trace "$work/$name-trace.json" \
    "${files[@]}" --beam "$scroller:$work/$name-$scroller.png" >/dev/null 2>"$work/$name.err" </dev/null ||
    fail "$name: status $? ($(cat "$work/$name.err"))"
}
run one
run two
for file in $((scroller - 1)).json $scroller.json $scroller.png $reveal.json trace.json; do
  cmp -s "$work/one-$file" "$work/two-$file" || fail "two runs wrote different $file"
done

beam() { echo "$work/one-$1.json"; }
trace=$work/one-trace.json

# The JSON's frame, its grid, and what it holds.
for f in $scroller $reveal; do
  jq -e --argjson f "$f" '.frame == $f and .lines == 449 and .dots_per_line == 800 and .complete
      and (.accesses | length > 0) and (.interrupts | length > 0) and (.waits | length > 0)
      and (.accesses | all(has("port") and has("value") and has("write") and has("device") and has("in_interrupt")))
      and (.interrupts | all(.irq == 0))
      and (.waits | all((.reads | type == "number") and has("port") and has("mask") and has("want")))' \
    "$(beam "$f")" >/dev/null || fail "frame $f: not the frame's whole data"
  # Every mark inside the grid.
  jq -e '. as $b | [.accesses[], .interrupts[], (.waits[] | .from, .to)]
      | all(.line >= 0 and .line < $b.lines and .dot >= 0 and .dot < $b.dots_per_line)' "$(beam "$f")" >/dev/null ||
    fail "frame $f: a mark outside the grid"
done

# Between the retrace of frame F - 1 and that of F, where the trace gathers a
# frame's events: the end of the beam's frame F - 1 from its retrace (line 412) on,
# and F up to it.
between_retraces() {  # F JQ-FILTER-OVER-ENTRIES: the filter over the entries of that span
  jq -s "[(.[0] | .accesses, .interrupts | .[] | select(.line >= 412)),
          (.[1] | .accesses, .interrupts | .[] | select(.line < 412))] | $2" "$(beam $(($1 - 1)))" "$(beam "$1")"
}
# The trace's slice of the timer's track, and those of the devices' tracks, that
# begin at the retrace before frame F (the frame's own slice starts inside it).
trace_counts() {  # F: {"IRQ 0": n, "VGA DAC": n, ...}
  jq --arg name "frame $1" '
    (.traceEvents[] | select(.ph == "X" and .name == $name) | .ts) as $start
    | (.traceEvents[] | select(.ph == "X" and .tid == 3 and .ts < $start and .ts + .dur > $start)) as $irq
    | [{key: "IRQ 0", value: $irq.args.interrupts}]
      + [.traceEvents[] | select(.ph == "X" and .tid >= 10 and .ts >= $irq.ts and .ts < $irq.ts + $irq.dur)
         | {key: (.name | sub(": [0-9]+$"; "")), value: .args.writes}]
    | group_by(.key) | map({key: .[0].key, value: (map(.value) | add)}) | from_entries' "$trace"
}
for f in $scroller $reveal; do
  expected=$(trace_counts "$f")
  got=$(between_retraces "$f" '[.[] | select(has("irq"))] as $irqs
      | [.[] | select(has("port") and .write and (.in_interrupt | not))] as $writes
      | [{key: "IRQ 0", value: ($irqs | length)}] + ($writes | group_by(.device) | map({key: .[0].device, value: length}))
      | from_entries')
  [ "$(jq -S . <<<"$got")" = "$(jq -S . <<<"$expected")" ] ||
    fail "frame $f: interrupts and foreground writes between the retraces $(jq -c . <<<"$got"), the trace's $(jq -c . <<<"$expected")"
done
dac_writes=$(between_retraces $reveal '[.[] | select(.device == "VGA DAC" and .write)] | length')
[ "$dac_writes" = 6 ] || fail "the reveal's frame: $dac_writes DAC writes, expected two entries' six"
interrupts=$(jq '.interrupts | length' "$(beam $scroller)")
[ "$interrupts" -ge 362 ] && [ "$interrupts" -le 363 ] || fail "the scroller's frame: $interrupts timer interrupts"

# The scroller's start address: both halves (CRTC 0Ch, then 0Dh, each with its
# value in one 16-bit write) written once the wait for the retrace's end has ended
# (line 415), before the next wait for a retrace, in the blanking below the
# picture: the retrace of the next frame latches them.
jq -e '
  def at(p): p.line * 800 + p.dot;
  .vertical_retrace.to as $retrace_last
  | [.waits[] | select(.in_interrupt | not)] as $waits
  | ($waits | map(select(.want == 0)) | .[0].to) as $retrace_over
  | ($waits | map(select(.want == 8 and (.began_before | not))) | .[0].from) as $next_wait
  | [.accesses[] | select(.in_interrupt | not)] as $foreground
  | [$foreground[] | select(.port == 980 and (.value == 12 or .value == 13))] as $index
  | [$foreground[] | select(.port == 981)] as $halves
  | ($index | map(.value)) == [12, 13]
    and ($halves | map({line, dot})) == ($index | map({line, dot}))
    and ($index | all(.line > $retrace_last and .line < 449 and at(.) >= at($retrace_over) and at(.) < at($next_wait)))
  ' "$(beam $scroller)" >/dev/null ||
  fail "the scroller's start address is not written between the retrace's end and the next wait"

# The PNG is the panel's picture: 400 x 449.
size=$(od -An -tu1 -j16 -N8 "$work/one-$scroller.png" | tr -s ' ')
[ "$size" = " 0 0 1 144 0 0 1 193" ] || fail "the picture is not 400 x 449 (IHDR: $size)"

# Refused values, and the files that cannot be written or whose frame never comes.
out=$("$dravel" --headless --keys 36 --data "$data" --beam 10:x.txt </dev/null 2>&1)
[ $? -eq 2 ] && grep -q "expected FRAME:FILE.png or FRAME:FILE.json" <<<"$out" || fail "--beam 10:x.txt: $out"
out=$("$dravel" --keys 36 --data "$data" --beam 10:x.json </dev/null 2>&1)
[ $? -eq 2 ] && grep -q "beam is for --headless" <<<"$out" || fail "--beam without --headless: $out"
out=$("$dravel" --headless --keys 36 --data "$data" --esc-at 20 --beam "10:$work/missing/b.json" </dev/null 2>&1)
[ $? -eq 1 ] && grep -q "cannot create $work/missing/b.json" <<<"$out" && ! grep -q "Select Sound" <<<"$out" ||
  fail "unwritable --beam file: $out"
out=$("$dravel" --headless --keys 36 --data "$data" --esc-at 20 --beam "99999:$work/late.json" </dev/null 2>&1)
grep -q "frame 99999 never came: $work/late.json not written" <<<"$out" && [ ! -e "$work/late.json" ] ||
  fail "a frame the run never reaches: $out"

finish "beam"
