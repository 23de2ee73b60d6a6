#!/usr/bin/env bash
# The window front end on a virtual X display (Xvfb, depth 24) with SDL's sound
# going nowhere: the window opens at the first graphics mode set and shows the
# title picture, a scripted Esc ends it with status 0,
# SIGINT ends it with 130 and says why; without a
# display, one line that names --headless and status 1.
#
#   window_test.sh DRAVEL DATA_DIR
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/script_checks.sh"
skip_without xvfb-run ffmpeg
export SDL_AUDIODRIVER=dummy

# No display, and one that does not answer: one line in the user's words.
for display in "" :999; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} "$dravel" --keys 36 --data "$data" \
    </dev/null 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "display '$display': status $status, expected 1"
  [ "$(printf '%s\n' "$out" | grep -c .)" -eq 1 ] && grep -q -- "set DISPLAY .*or use --headless" <<<"$out" &&
    ! grep -qE "SDL|KMSDRM|x11|X11" <<<"$out" ||
    fail "display '$display': expected one line naming DISPLAY and --headless, no toolkit's words, got: $out"
done

# On Xvfb. Frame 140 starts 2.0 s after power-on; the grab at 1.3 s sees the
# title picture in the window.
cat >"$work/inside.sh" <<'INSIDE'
dravel=$1 data=$2 work=$3
start=$(date +%s%N)
"$dravel" --keys 36 --data "$data" --esc-at 140 >"$work/out" 2>"$work/err" </dev/null &
pid=$!
sleep 1.3
ffmpeg -loglevel error -f x11grab -video_size 1024x768 -i "$DISPLAY" -frames:v 1 \
  -vf "signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG:file=$work/luma" -f null - 2>>"$work/grab_err"
wait "$pid"
echo $? >"$work/status"
echo $(( ($(date +%s%N) - start) / 1000000 )) >"$work/elapsed_ms"

# SIGINT during the show.
"$dravel" --keys 36 --data "$data" >"$work/out2" 2>"$work/err2" </dev/null &
pid=$!
sleep 1.0
kill -INT "$pid"
wait "$pid"
echo $? >"$work/status2"
INSIDE
timeout 60 xvfb-run -a -s "-screen 0 1024x768x24 -br" bash "$work/inside.sh" "$dravel" "$data" "$work"

status=$(cat "$work/status" 2>/dev/null)
[ "$status" = 0 ] || fail "Esc at frame 140: status '$status', expected 0 ($(cat "$work/err" 2>/dev/null))"
grep -q "Select Sound Speed" "$work/out" 2>/dev/null || fail "the menus were not printed"
luma=$(sed -n 's/.*YAVG=\([0-9]*\).*/\1/p' "$work/luma" 2>/dev/null)
[ -n "$luma" ] && [ "$luma" -gt 20 ] || fail "the window shows no picture (mean luma '${luma}'; $(cat "$work/grab_err" 2>/dev/null))"
elapsed=$(cat "$work/elapsed_ms" 2>/dev/null || echo 0)
# Reported, not asserted: a busy machine stretches any wall-clock figure.
echo "140 frames in ${elapsed} ms of real time (paced: about 2000)"
status2=$(cat "$work/status2" 2>/dev/null)
[ "$status2" = 130 ] || fail "SIGINT: status '$status2', expected 130"
grep -q "Ctrl-C" "$work/err2" 2>/dev/null || fail "SIGINT: no message saying why the run ended"

finish "window front end"
