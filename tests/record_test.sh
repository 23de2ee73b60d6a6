#!/usr/bin/env bash
# Recording a short headless run: two runs give the same file, every frame is in
# it at the VGA's rate with the sound beside it, progress shows on a terminal
# only, and without ffmpeg --record is refused with one line before anything runs.
# A run that fails leaves no file and the old ones as they were; a run stopped by
# a signal leaves whole files of what it recorded; a second stop while ffmpeg
# finishes the video drops the video alone and says so; ffmpeg dies with dravel,
# however dravel dies.
#
#   record_test.sh DRAVEL DATA_DIR
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/script_checks.sh"
skip_without ffmpeg ffprobe

# Esc at frame 140: the title scene ends at once, so the run is 140 frames.
for n in 1 2; do
  "$dravel" --headless --keys 36 --data "$data" --esc-at 140 --record "$work/run$n.mp4" \
    >/dev/null 2>"$work/err$n" </dev/null || fail "run $n: status $? ($(cat "$work/err$n"))"
done
cmp -s "$work/run1.mp4" "$work/run2.mp4" || fail "two runs gave different files"
! grep -q "recording:" "$work/err1" || fail "progress written where standard error is no terminal: $(cat "$work/err1")"
[ -z "$(ls -A "$work" | grep '^\.')" ] || fail "parts left beside the file: $(ls -A "$work")"

probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of csv=p=0 "$work/run1.mp4"; }
[ "$(probe v stream=r_frame_rate)" = "125875/1796" ] || fail "frame rate $(probe v stream=r_frame_rate)"
frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 "$work/run1.mp4")
[ "$frames" = 140 ] || fail "$frames frames, expected 140"
[ "$(probe v stream=width,height)" = "960,720" ] || fail "size $(probe v stream=width,height)"
[ "$(probe a stream=codec_name,sample_rate)" = "aac,48000" ] || fail "sound $(probe a stream=codec_name,sample_rate)"

# On a terminal the progress stands on one line, rewritten in place, and is gone
# before the user's screen comes back.
if command -v script >/dev/null; then
  command="$(printf '%q ' "$dravel" --headless --keys 36 --data "$data" --esc-at 140 --record "$work/tty.mp4") </dev/null"
  (cd "$work" && timeout 60 script -qec "$command" "$work/typescript" </dev/null >/dev/null 2>&1)
  grep -q "recording: frame [0-9]* of about 141" "$work/typescript" || fail "no progress on a terminal"
  tr -d '\n' <"$work/typescript" | grep -q $'recording: frame [^\e]*\r\e\\[K\e\\[?1049l' ||
    fail "the progress line was not erased before the screen came back"
fi

# No ffmpeg on the path.
out=$(PATH=/nonexistent "$dravel" --headless --keys 36 --data "$data" --record "$work/none.mp4" </dev/null 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "without ffmpeg: status $status, expected 1"
grep -q "needs ffmpeg" <<<"$out" && [ "$(grep -c . <<<"$out")" -eq 1 ] || fail "without ffmpeg: $out"
[ ! -e "$work/none.mp4" ] || fail "without ffmpeg: a file was written"

# No data: status 3, and no file of the run's, the one already there untouched.
mkdir -p "$work/empty"
echo "an older file" >"$work/kept.wav"
"$dravel" --headless --keys 36 --data "$work/empty" --wav "$work/kept.wav" --record "$work/failed.mp4" \
  --trace "$work/failed.json" --snap 0:"$work/failed.png" </dev/null >/dev/null 2>&1
status=$?
[ "$status" -eq 3 ] || fail "without data: status $status, expected 3"
[ "$(cat "$work/kept.wav")" = "an older file" ] || fail "without data: the WAV file already there was changed"
left=$(ls -A "$work" | grep -E 'failed|^\.' | tr '\n' ' ')
[ -z "$left" ] || fail "without data: files left behind: $left"

# Ctrl-C two seconds into a recording of the whole show: status 130, and the files
# hold what came before, the WAV's sizes right, the video playable, the trace whole.
"$dravel" --headless --keys 36 --data "$data" --wav "$work/cut.wav" --record "$work/cut.mp4" \
  --trace "$work/cut.json" </dev/null >/dev/null 2>"$work/cut.err" &
pid=$!
sleep 2
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" -eq 130 ] || fail "stopped: status $status, expected 130 ($(cat "$work/cut.err"))"
size=$(stat -c %s "$work/cut.wav" 2>/dev/null || echo 0)
riff=$(od -An -tu4 -j4 -N4 "$work/cut.wav" 2>/dev/null | tr -d ' ')
data_size=$(od -An -tu4 -j40 -N4 "$work/cut.wav" 2>/dev/null | tr -d ' ')
{ ((size > 44)) && [ "$riff" = $((size - 8)) ] && [ "$data_size" = $((size - 44)) ]; } ||
  fail "stopped: the WAV's header says $riff and $data_size for a file of $size bytes"
cut_frames=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 \
  "$work/cut.mp4" 2>/dev/null)
((${cut_frames:-0} > 0)) || fail "stopped: the video holds no frame"
if command -v jq >/dev/null; then
  jq -e '.traceEvents | length > 0' "$work/cut.json" >/dev/null 2>&1 || fail "stopped: the trace is not whole"
fi
left=$(ls -A "$work" | grep '^\.' | tr '\n' ' ')
[ -z "$left" ] || fail "stopped: parts left behind: $left"

# A second Ctrl-C while the files are finished: ffmpeg is stopped, the video alone
# is lost and the message says so; the WAV is whole, no part is left, and no
# ffmpeg of this run goes on. (A machine that finishes within a tenth of a second
# leaves no time for the second one; the video is then whole.)
"$dravel" --headless --keys 36 --data "$data" --wav "$work/twice.wav" --record "$work/twice.mp4" \
  </dev/null >/dev/null 2>"$work/twice.err" &
pid=$!
sleep 2
kill -INT "$pid"
sleep 0.1
kill -INT "$pid" 2>/dev/null
wait "$pid"
status=$?
[ "$status" -eq 130 ] || fail "stopped twice: status $status, expected 130 ($(cat "$work/twice.err"))"
if grep -q "twice.mp4 not written: stopped while ffmpeg was finishing it" "$work/twice.err"; then
  [ ! -e "$work/twice.mp4" ] || fail "stopped twice: a video was left"
else
  echo "stopped twice: the files were finished before the second Ctrl-C came"
  [ -s "$work/twice.mp4" ] || fail "stopped twice: no message and no video ($(cat "$work/twice.err"))"
fi
size=$(stat -c %s "$work/twice.wav" 2>/dev/null || echo 0)
data_size=$(od -An -tu4 -j40 -N4 "$work/twice.wav" 2>/dev/null | tr -d ' ')
{ ((size > 44)) && [ "$data_size" = $((size - 44)) ]; } || fail "stopped twice: the WAV is not whole"
left=$(ls -A "$work" | grep '^\.' | tr '\n' ' ')
[ -z "$left" ] || fail "stopped twice: parts left behind: $left"
sleep 0.2
! pgrep -f -- "$work/" >/dev/null || fail "stopped twice: ffmpeg goes on: $(pgrep -af -- "$work/")"

# Killed outright in the middle of a recording: its ffmpeg dies with it.
"$dravel" --headless --keys 36 --data "$data" --record "$work/killed.mp4" \
  </dev/null >/dev/null 2>&1 &
pid=$!
sleep 1
{
  kill -KILL "$pid"
  wait "$pid"
} 2>/dev/null  # the shell's own line on the kill
sleep 0.5
! pgrep -f -- "$work/" >/dev/null || fail "killed: ffmpeg goes on: $(pgrep -af -- "$work/")"

finish "recording"
