#!/usr/bin/env bash
# Speed figures: the benchmark programs, then the whole programs timed with hyperfine
# as ratios to real time (seconds of show or song per second), start-up included,
# and the peak resident memory of each.
#
#   bench/run.sh [BUILD_DIR]      (default: build; build it first, e.g. scripts/setup.sh)
#   RUNS=5 bench/run.sh           runs per program (default 3)
#   SKIP_BENCHMARKS=1 bench/run.sh    whole programs only
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
runs=${RUNS:-3}
data=$build/data
dravel=$build/src/platform/host/dravel
dravel_play=$build/src/platform/host/dravel-play
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in hyperfine soxi /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

if [[ -z ${SKIP_BENCHMARKS:-} ]]; then
  for program in "$build"/bench/*_bench; do
    echo "== ${program##*/}"
    "$program" 2>/dev/null
    echo
  done
fi

seconds_of_wav() { soxi -D "$1"; }

# peak_rss_mib COMMAND...: the largest resident set of the command and its children.
peak_rss_mib() {
  local kib
  kib=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1)
  echo "scale=1; $kib / 1024" | bc
}

# measure NAME SECONDS COMMAND: mean wall time and CPU time over $runs runs, as
# ratios to SECONDS of real time, and the peak resident memory.
results=()
measure() {
  local name=$1 seconds=$2
  shift 2
  local csv=$work/timing.csv
  hyperfine --style none --warmup 1 --runs "$runs" --export-csv "$csv" "$(printf '%q ' "$@")" >/dev/null
  # command,mean,stddev,median,user,system,min,max
  local mean user system
  IFS=, read -r _ mean _ _ user system _ _ < <(tail -n 1 "$csv")
  local rss
  rss=$(peak_rss_mib "$@")
  results+=("$(printf '%-36s %8.1f s %9.3f s %9.0fx %9.0fx %8s MiB' "$name" "$seconds" "$mean" \
    "$(echo "$seconds / $mean" | bc -l)" "$(echo "$seconds / ($user + $system)" | bc -l)" "$rss")")
}

if [[ -x $dravel ]]; then
  keys=${KEYS:-36}  # Sound Blaster at 25 kHz
  "$dravel" --headless --data "$data" --keys "$keys" --wav "$work/show.wav" >/dev/null
  show_s=$(seconds_of_wav "$work/show.wav")
  measure "dravel --headless (keys $keys)" "$show_s" "$dravel" --headless --data "$data" --keys "$keys"
  measure "dravel --headless --wav" "$show_s" "$dravel" --headless --data "$data" --keys "$keys" --wav "$work/show.wav"
  if command -v ffmpeg >/dev/null; then
    measure "dravel --headless --record" "$show_s" \
      "$dravel" --headless --data "$data" --keys "$keys" --record "$work/show.mp4"
    # ffmpeg alone, encoding the same frames with the recorder's settings (the
    # recording decoded back to 320 x 400 is the source).
    cat >"$work/encode_only.sh" <<EOF
ffmpeg -hide_banner -loglevel error -nostdin -i "$work/show.mp4" -vf scale=320:400:flags=neighbor \
  -f rawvideo -pix_fmt bgr0 - |
ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt bgr0 -video_size 320x400 \
  -framerate 125875/1796 -i - -vf scale=960:720:flags=neighbor,setsar=1 \
  -c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p -f nut /dev/null
EOF
    measure "ffmpeg alone: the same frames" "$show_s" bash "$work/encode_only.sh"
  fi
else
  echo "(no $dravel: the show's figures are skipped)"
fi

if [[ -x $dravel_play ]]; then
  for device in sb lpt1 speaker; do
    rate=25
    [[ $device == speaker ]] && rate=7
    "$dravel_play" --device "$device" --rate "$rate" -o "$work/song.wav" "$data/Dravel.005" >/dev/null
    song_s=$(seconds_of_wav "$work/song.wav")
    measure "dravel-play -o, $device at $rate kHz" "$song_s" \
      "$dravel_play" --device "$device" --rate "$rate" -o "$work/song.wav" "$data/Dravel.005"
  done
else
  echo "(no $dravel_play: the player's figures are skipped)"
fi

echo "== Whole programs ($runs runs each, start-up included)"
printf '%-36s %10s %11s %10s %10s %12s\n' "" "length" "wall" "x real" "x CPU" "peak RSS"
printf '%s\n' "${results[@]}"
