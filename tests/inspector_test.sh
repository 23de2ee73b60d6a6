#!/usr/bin/env bash
# The window's inspector on virtual X displays of its own (Xvfb, depth 24): F1
# widens the window by the inspector's column, whose panels appear there while the
# picture's pixels stay as they were; on a small screen the window stays on it,
# and the column's width follows Ctrl+plus and the desktop's density; --seek FRAME
# (the scrubber's seek) reaches a frame far into the show in a moment, and a
# snapshot of that frame is the headless one; a trace written in the window starts
# a timeline of its own at the seek. The CPU share with the inspector open is
# reported, not judged. Every step waits for what it needs to see, not for a
# time, so a busy machine only makes it slower.
#
#   inspector_test.sh DRAVEL DATA_DIR
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/script_checks.sh"
skip_without Xvfb xauth ffmpeg xdotool
if ! "$dravel" --help | grep -qE "^  F1 +open or close the inspector"; then
  echo "built without the inspector: skipped"
  exit 77
fi
export SDL_AUDIODRIVER=dummy

region() {  # FILE W H X Y: the region's pixels, hashed
  ffmpeg -loglevel error -i "$1" -vf "crop=$2:$3:$4:$5" -f rawvideo -pix_fmt rgb24 - | md5sum | cut -d' ' -f1
}

# What this script and the scripts on the displays share: grabs of the screen, a
# region's mean luma, the window's geometry, and waits that end when what they
# wait for is seen (or after a minute, when the checks afterwards say what is
# missing).
cat >"$work/common.sh" <<'COMMON'
grab() {  # NAME SIZE: the screen into $work/NAME.png
  ffmpeg -loglevel error -draw_mouse 0 -f x11grab -video_size "$2" -i "$DISPLAY" -frames:v 1 -y "$work/$1.png"
}
luma() {  # FILE W H X Y: the region's mean luma
  ffmpeg -loglevel error -i "$1" -vf "crop=$2:$3:$4:$5,signalstats,metadata=mode=print:key=lavfi.signalstats.YAVG:file=-" \
    -f null - | sed -n 's/.*YAVG=\([0-9]*\).*/\1/p'
}
geometry() {  # the window's place and size: "X=.. Y=.. WIDTH=.. HEIGHT=.."
  xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' '
}
until_true() {  # COMMAND...: run until it succeeds, for a minute at most
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}
start_show() {  # OPTION...: the show in the window, its pid in `pid`, its window in `window`
  "$dravel" --keys 36 --data "$data" "$@" </dev/null &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1)
}
end_show() {  # Esc in the window; the status into $work/NAME.status
  if [ -n "$window" ]; then xdotool key --window "$window" Escape; else kill -TERM "$pid"; fi
  wait "$pid"
  echo $? >"$work/$1.status"
}
COMMON
source "$work/common.sh"

# The phone list holds still from about frame 9940 to 10600: once the window
# shows it (frame 10000 of the headless run, scaled, at 20 dB or better), the
# picture is the same in both grabs whatever the timing.
"$dravel" --headless --keys 36 --data "$data" --snap "10000:$work/headless-10000.png" --esc-at 10001 \
  >/dev/null 2>&1 </dev/null
cat >"$work/inside.sh" <<'INSIDE'
dravel=$1 data=$2 work=$3
source "$work/common.sh"
cpu() { awk '{print $14 + $15}' /proc/$1/stat; }
shows_phone_list() {
  local X Y WIDTH HEIGHT
  eval "$(geometry)"
  grab plain 2400x1024
  echo "$X $Y $WIDTH $HEIGHT" >"$work/plain.geometry"
  ffmpeg -i "$work/plain.png" -i "$work/headless-10000.png" \
    -lavfi "[0]crop=$WIDTH:$HEIGHT:$X:$Y[w];[1]scale=$WIDTH:$HEIGHT[h];[w][h]psnr" -f null - 2>&1 |
    sed -n 's/.*PSNR.* average:\([0-9]*\).*/\1/p' >"$work/plain.psnr"
  [ "$(cat "$work/plain.psnr")" -ge 20 ] 2>/dev/null
}
column_shown() {  # the window wider than before, with panels in the new column
  local X Y WIDTH HEIGHT plain_x plain_y plain_width plain_height
  read -r plain_x plain_y plain_width plain_height <"$work/plain.geometry"
  eval "$(geometry)"
  ((WIDTH > plain_width)) || return 1
  grab open 2400x1024
  echo "$X $Y $WIDTH $HEIGHT" >"$work/open.geometry"
  [ "$(luma "$work/open.png" $((WIDTH - plain_width)) "$plain_height" $((plain_x + plain_width)) "$plain_y")" -gt 30 ]
}
start_show --seek 10000 --trace "$work/window.json" >"$work/out" 2>"$work/err"
until_true shows_phone_list
xdotool key --window "$window" F1
until_true column_shown
before=$(cpu $pid)
sleep 3
echo "$(( ($(cpu $pid) - before) * 100 / $(getconf CLK_TCK) / 3 ))" >"$work/cpu_percent"
end_show plain

start=$(date +%s%N)
"$dravel" --keys 36 --data "$data" --seek 5000 --snap "5000:$work/window-5000.png" --esc-at 5100 \
  >/dev/null 2>"$work/err2" </dev/null
echo $? >"$work/status2"
echo $(( ($(date +%s%N) - start) / 1000000 )) >"$work/elapsed_ms"
INSIDE
timeout 100 bash "$(dirname "$0")/with_xvfb.sh" 2400x1024x24 -br -- bash "$work/inside.sh" "$dravel" "$data" "$work"

status=$(cat "$work/plain.status" 2>/dev/null)
[ "$status" = 0 ] || fail "inspector run: status '$status' ($(cat "$work/err" 2>/dev/null))"
read -r x y width height <"$work/plain.geometry" 2>/dev/null
read -r _ _ open_width _ <"$work/open.geometry" 2>/dev/null
if [ -z "${width:-}" ] || [ -z "${open_width:-}" ]; then
  fail "no window geometry"
elif [ "$(cat "$work/plain.psnr" 2>/dev/null)" -lt 20 ] 2>/dev/null; then
  fail "the window never showed frame 10000 (PSNR $(cat "$work/plain.psnr") dB against the headless frame)"
else
  [ "$open_width" -gt "$width" ] || fail "F1 did not widen the window ($width to $open_width)"
  [ "$(region "$work/plain.png" "$width" "$height" "$x" "$y")" = "$(region "$work/open.png" "$width" "$height" "$x" "$y")" ] ||
    fail "the picture changed when the inspector opened"
  column=$((open_width - width))
  plain_luma=$(luma "$work/plain.png" "$column" "$height" $((x + width)) "$y")
  open_luma=$(luma "$work/open.png" "$column" "$height" $((x + width)) "$y")
  [ "${plain_luma:-99}" -le 16 ] && [ "${open_luma:-0}" -gt 30 ] ||
    fail "no panels where the column is (mean luma ${plain_luma:-?} without, ${open_luma:-?} with the inspector)"
  [ "$(luma "$work/plain.png" "$width" "$height" "$x" "$y")" -gt 30 ] || fail "no picture in the window"
fi
echo "CPU with the inspector open over the phone list: $(cat "$work/cpu_percent" 2>/dev/null)% of a core"
if command -v jq >/dev/null; then
  timelines=$(jq -r '[.traceEvents[] | select(.name == "process_name") | .args.name] | join(";")' "$work/window.json")
  [ "$timelines" = "Dravel virtual PC;Dravel virtual PC from frame 10000" ] ||
    fail "the window's trace: timelines '$timelines'"
fi

# On a small screen (1280 x 800) F1 leaves the window on the screen with the
# column shown beside the picture, taller than before; four steps larger and
# Ctrl+0 give F1's geometry again; eight steps larger widen the column as far as
# a 320 pixels wide picture still fits beside it, the window still on the screen;
# F1 again gives the window back its place and size. With the desktop's Xft.dpi
# at 144 on a 1920 x 1080 screen the server calls 192 dpi, the column opens half
# as wide again as its 560 pixels (Xft.dpi first); with no Xft.dpi on a screen of
# 144 dpi, the same.
cat >"$work/screen.sh" <<'SCREEN'
dravel=$1 data=$2 work=$3 name=$4 size=$5
source "$work/common.sh"
if [ -n "${XFT_DPI:-}" ]; then echo "Xft.dpi: $XFT_DPI" | xrdb -nocpp -merge; fi
picture_shown() {
  local X Y WIDTH HEIGHT
  eval "$(geometry)"
  grab "$name" "$size"
  [ "$(luma "$work/$name.png" "$WIDTH" "$HEIGHT" "$X" "$Y")" -gt 30 ]
}
column_shown() {  # wider than at first, with panels at the right
  local X Y WIDTH HEIGHT plain_width
  eval "$first"
  plain_width=$WIDTH
  eval "$(geometry)"
  ((WIDTH > plain_width)) || return 1
  grab "$name" "$size"
  [ "$(luma "$work/$name.png" $((WIDTH - plain_width)) "$HEIGHT" $((X + plain_width)) "$Y")" -gt 30 ]
}
moved_from() { [ "$(geometry)" != "$1" ]; }
at() { [ "$(geometry)" = "$1" ]; }
settled_away_from() {  # the same geometry twice a second apart, not GEOMETRY
  local before
  before=$(geometry)
  sleep 1
  [ "$before" != "$1" ] && [ "$(geometry)" = "$before" ]
}
steps() {  # N KEY: the key N times
  local i
  for ((i = 0; i < $1; ++i)); do xdotool key --window "$window" "$2"; done
}
start_show --seek 10000 >/dev/null 2>"$work/$name.err"
until_true picture_shown
first=$(geometry)
echo "$first" >>"$work/$name.geometry"
xdotool key --window "$window" F1
until_true column_shown
opened=$(geometry)
echo "$opened" >>"$work/$name.geometry"
steps 4 ctrl+plus
until_true settled_away_from "$opened"
xdotool key --window "$window" ctrl+0
until_true at "$opened"
echo "$(geometry)" >>"$work/$name.geometry"
steps 8 ctrl+plus
until_true settled_away_from "$opened"
larger=$(geometry)
grab "$name-largest" "$size"
echo "$larger" >>"$work/$name.geometry"
xdotool key --window "$window" F1
until_true moved_from "$larger"
geometry >>"$work/$name.geometry"
echo >>"$work/$name.geometry"
end_show "$name"
SCREEN
timeout 100 bash "$(dirname "$0")/with_xvfb.sh" 1280x800x24 -br -- \
  bash "$work/screen.sh" "$dravel" "$data" "$work" small 1280x800
if command -v xrdb >/dev/null; then
  # -noreset: the resources stay on the server once xrdb has gone.
  XFT_DPI=144 timeout 100 bash "$(dirname "$0")/with_xvfb.sh" 1920x1080x24 -dpi 192 -br -noreset -- \
    bash "$work/screen.sh" "$dravel" "$data" "$work" dense 1920x1080
else
  echo "xrdb missing: Xft.dpi's part skipped"
fi
timeout 100 bash "$(dirname "$0")/with_xvfb.sh" 1920x1080x24 -dpi 144 -br -- \
  bash "$work/screen.sh" "$dravel" "$data" "$work" dense_screen 1920x1080
# screen_checks NAME SCREEN_WIDTH SCREEN_HEIGHT COLUMN LARGEST_COLUMN: the
# geometries before F1, with the column, after four steps larger and Ctrl+0, after
# eight steps larger and after F1 again.
screen_checks() {
  local name=$1 screen_width=$2 screen_height=$3 column=$4 largest_column=$5 g
  [ "$(cat "$work/$name.status" 2>/dev/null)" = 0 ] || fail "$name: status '$(cat "$work/$name.status" 2>/dev/null)' ($(cat "$work/$name.err" 2>/dev/null))"
  mapfile -t g <"$work/$name.geometry" 2>/dev/null
  [ "${#g[@]}" = 5 ] || { fail "$name: ${#g[@]} geometries"; return; }
  [ "${g[2]}" = "${g[1]}" ] || fail "$name: four steps larger and Ctrl+0 give ${g[2]}, not F1's ${g[1]}"
  g=("${g[0]}" "${g[1]}" "${g[3]}" "${g[4]}")
  local X Y WIDTH HEIGHT
  eval "${g[0]}"; local plain_width=$WIDTH plain_height=$HEIGHT
  for step in 1 2; do
    eval "${g[$step]}"
    ((X >= 0 && Y >= 0 && X + WIDTH <= screen_width && Y + HEIGHT <= screen_height)) ||
      fail "$name: the window leaves the screen: ${g[$step]}"
  done
  eval "${g[1]}"
  ((WIDTH == plain_width + column)) || fail "$name: the column is $((WIDTH - plain_width)) wide, expected $column"
  ((HEIGHT > plain_height)) || fail "$name: the window did not grow for the column: ${g[1]}"
  local open_width=$WIDTH open_x=$X open_y=$Y
  [ "$(luma "$work/$name.png" "$column" "$HEIGHT" $((X + WIDTH - column)) "$Y")" -gt 30 ] ||
    fail "$name: no panels in the column"
  [ "$(luma "$work/$name.png" "$plain_width" "$plain_height" "$open_x" "$open_y")" -gt 30 ] ||
    fail "$name: no picture beside the column"
  eval "${g[2]}"
  ((WIDTH > open_width)) || fail "$name: Ctrl+plus: ${g[2]} after ${g[1]}"
  # Widened by the largest column, or filling the screen's width with a smaller picture.
  ((WIDTH - plain_width == largest_column || WIDTH == screen_width)) ||
    fail "$name: the largest column is $((WIDTH - plain_width)) wide, expected $largest_column"
  [ "${g[3]}" = "${g[0]}" ] || fail "$name: closed, the window is at ${g[3]}, not back at ${g[0]}"
}
# The largest sizes leave 320 pixels for the picture: 1.5 on 1280 (a column of
# 840), 2.5 on 1920 (1400).
screen_checks small 1280 800 560 840
[ -f "$work/dense.geometry" ] && screen_checks dense 1920 1080 840 1400
screen_checks dense_screen 1920 1080 840 1400

status2=$(cat "$work/status2" 2>/dev/null)
[ "$status2" = 0 ] || fail "seek run: status '$status2' ($(cat "$work/err2" 2>/dev/null))"
"$dravel" --headless --keys 36 --data "$data" --snap "5000:$work/headless-5000.png" --esc-at 5100 \
  >/dev/null 2>&1 </dev/null
cmp -s "$work/window-5000.png" "$work/headless-5000.png" || fail "frame 5000 after the seek differs from the headless run"
elapsed=$(cat "$work/elapsed_ms" 2>/dev/null || echo 0)
# Without the seek, 5100 frames would take 73 s of real time: half that is far
# more than a seek takes on any machine that runs the show.
[ "$elapsed" -le 36000 ] || fail "the seek to frame 5000 and 100 frames took ${elapsed} ms"

finish "inspector"
