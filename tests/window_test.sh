#!/usr/bin/env bash
# The window front end on a virtual X display of its own (Xvfb, depth 24) with
# SDL's sound going nowhere: the window opens at the first graphics mode set and
# shows the title picture, Esc pressed in it ends the show with status 0, SIGINT
# ends it with 130 and says why; without a display, one line that names
# --headless and status 1. Every step waits for what it needs to see, not for a
# time, so a busy machine only makes it slower.
#
#   window_test.sh DRAVEL DATA_DIR
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/script_checks.sh"
skip_without Xvfb xauth xdotool ffmpeg
export SDL_AUDIODRIVER=dummy

# A program without the window's module beside it: one line, naming --headless.
mkdir -p "$work/alone/bin"
cp "$dravel" "$work/alone/bin/"
out=$("$work/alone/bin/$(basename "$dravel")" --keys 36 --data "$data" </dev/null 2>&1)
status=$?
[ "$status" -eq 1 ] && [ "$(grep -c . <<<"$out")" -eq 1 ] && grep -q "window's module.*use --headless" <<<"$out" ||
  fail "without the window's module: status $status, expected 1 and one line naming --headless: $out"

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

# On a display of its own. The grab sees the title picture in the window; Esc
# sent to the window then ends the show.
cat >"$work/inside.sh" <<'INSIDE'
dravel=$1 data=$2 work=$3
# luma FILE: the mean luma of the whole screen grabbed into FILE.
luma() {
  ffmpeg -loglevel error -i "$1" -vf "signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG:file=-" -f null - |
    sed -n 's/.*YAVG=\([0-9]*\).*/\1/p'
}
"$dravel" --keys 36 --data "$data" >"$work/out" 2>"$work/err" </dev/null &
pid=$!
window=$(timeout 30 xdotool search --sync --pid "$pid" | head -n 1)
for _ in $(seq 200); do
  ffmpeg -loglevel error -draw_mouse 0 -f x11grab -video_size 1024x768 -i "$DISPLAY" -frames:v 1 -y \
    "$work/grab.png" 2>>"$work/grab_err"
  luma "$work/grab.png" >"$work/luma"
  [ "$(cat "$work/luma")" -gt 20 ] 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -n "$window" ]; then xdotool key --window "$window" Escape; else kill -TERM "$pid"; fi
wait "$pid"
echo $? >"$work/status"

# SIGINT during the show.
"$dravel" --keys 36 --data "$data" >"$work/out2" 2>"$work/err2" </dev/null &
pid=$!
timeout 30 xdotool search --sync --pid "$pid" >/dev/null
kill -INT "$pid"
wait "$pid"
echo $? >"$work/status2"
INSIDE
timeout 100 bash "$(dirname "$0")/with_xvfb.sh" 1024x768x24 -br -- bash "$work/inside.sh" "$dravel" "$data" "$work"

status=$(cat "$work/status" 2>/dev/null)
[ "$status" = 0 ] || fail "Esc in the title: status '$status', expected 0 ($(cat "$work/err" 2>/dev/null))"
grep -q "Select Sound Speed" "$work/out" 2>/dev/null || fail "the menus were not printed"
luma=$(cat "$work/luma" 2>/dev/null)
[ -n "$luma" ] && [ "$luma" -gt 20 ] || fail "the window shows no picture (mean luma '${luma}'; $(cat "$work/grab_err" 2>/dev/null))"
status2=$(cat "$work/status2" 2>/dev/null)
[ "$status2" = 130 ] || fail "SIGINT: status '$status2', expected 130"
grep -q "Ctrl-C" "$work/err2" 2>/dev/null || fail "SIGINT: no message saying why the run ended"

finish "window front end"
