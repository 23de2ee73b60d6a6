#!/usr/bin/env bash
# Speed figures: the benchmark programs, then the whole programs timed with hyperfine
# as ratios to real time (seconds of show or song per second), start-up included,
# and the peak resident memory of each.
#
#   bench/run.sh [BUILD_DIR [BASELINE_BUILD_DIR]]
#       BUILD_DIR defaults to build (scripts/setup.sh test builds it). With a baseline
#       build (another checkout's build tree), each whole program is timed in both
#       by turns (a recording one after the other), and the baseline's figures and
#       the speed-up are reported, and its player joins the comparison with xmp:
#       this machine is shared and noisy, so only figures taken together compare.
#   RUNS=10 bench/run.sh      runs per program (default 5; recordings: RECORD_RUNS, 1)
#   SKIP_BENCHMARKS=1 bench/run.sh    whole programs only
#   KEYS=11 bench/run.sh      the dialogue's answers for the show (default 36:
#                             Sound Blaster at 25 kHz)
#   MODULES="a.mod b.mod" bench/run.sh    more modules for the comparison with xmp
#                             (the shipped one and those bench/write_bench_modules
#                             writes always run)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
baseline=${2:+$(realpath "$2")}
runs=${RUNS:-5}
record_runs=${RECORD_RUNS:-1}
keys=${KEYS:-36}
data=$build/data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for tool in hyperfine soxi bc /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (scripts/setup.sh test installs it)" >&2; exit 1; }
done

if [[ -z ${SKIP_BENCHMARKS:-} ]]; then
  for program in "$build"/bench/*_bench; do
    echo "== ${program##*/}"
    "$program" 2>/dev/null
    echo
  done
fi

seconds_of_wav() { soxi -D "$1"; }

# peak_rss_mib COMMAND...: the peak resident set of the command itself (its VmHWM,
# read until it exits), and of its largest child when that is more (GNU time), as
# "own" or "own / child".
peak_rss_mib() {
  /usr/bin/time -f '%M' -o "$work/rss" "$@" >/dev/null 2>&1 &
  local time_pid=$! pid="" own=0 hwm
  while kill -0 "$time_pid" 2>/dev/null; do
    [[ -n $pid ]] || pid=$(awk '{print $1}' "/proc/$time_pid/task/$time_pid/children" 2>/dev/null || true)
    if [[ -n $pid ]]; then
      hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
      [[ -n $hwm ]] && own=$hwm
    fi
    sleep 0.01
  done
  wait "$time_pid" || true
  local all
  all=$(tail -n 1 "$work/rss")
  if ((all > own + 1024)); then
    echo "$(echo "scale=1; $own / 1024" | bc) / $(echo "scale=1; $all / 1024" | bc)"
  else
    echo "scale=1; $all / 1024" | bc
  fi
}

# time_command COMMAND...: "mean user system" in seconds over the runs.
time_command() {
  local options=(--warmup 1 --runs "$runs")
  [[ $* == *--record* || $* == *encode_only* ]] && options=(--runs "$record_runs")
  hyperfine --style none "${options[@]}" --export-csv "$work/timing.csv" "$(printf '%q ' "$@")" >/dev/null 2>&1
  # command,mean,stddev,median,user,system,min,max
  local mean user system
  IFS=, read -r _ mean _ _ user system _ _ < <(tail -n 1 "$work/timing.csv")
  echo "$mean $user $system"
}

# time_by_turns COMMAND...: the commands timed by turns, a run of each a round, the
# order turned by one place every round (after one round to warm up), so that the
# load of this shared machine falls on all alike: "mean user system" of each, in
# the order given, in seconds over the runs.
time_by_turns() {
  local commands=("$@") n=$# round first k order
  for ((k = 0; k < n; k++)); do : >"$work/turns.$k.csv"; done
  for ((round = -1; round < runs; round++)); do
    first=$(((round % n + n) % n))
    order=()
    for ((k = 0; k < n; k++)); do order+=("${commands[(first + k) % n]}"); done
    hyperfine --style none --runs 1 --export-csv "$work/round.csv" "${order[@]}" >/dev/null 2>&1
    ((round >= 0)) || continue
    # command,mean,stddev,median,user,system,min,max: a row for each, in the order run
    for ((k = 0; k < n; k++)); do
      sed -n "$((k + 2))p" "$work/round.csv" >>"$work/turns.$(((first + k) % n)).csv"
    done
  done
  for ((k = 0; k < n; k++)); do
    awk -F, '{ mean += $2; user += $5; sys += $6 } END { printf "%.6f %.6f %.6f ", mean / NR, user / NR, sys / NR }' \
      "$work/turns.$k.csv"
  done
  echo
}

ratio() { printf '%.0f' "$(echo "$1 / $2" | bc -l)"; }

# measure NAME SECONDS PROGRAM ARGS...: PROGRAM is a path inside the build tree (or
# an absolute path, never taken from the baseline). Mean wall time and CPU time as
# ratios to SECONDS of real time, the peak resident memory, and the speed-up over
# the baseline build's program: in CPU time, which a busy machine disturbs less,
# but in wall time for recordings, where ffmpeg's threads add CPU time of their own.
results=()
measure() {
  local name=$1 seconds=$2 program=$3
  shift 3
  local path=$program
  [[ $path == /* ]] || path=$build/$program
  local mean user system base_mean base_user base_system speedup=""
  if [[ -z $baseline || $program == /* ]]; then
    read -r mean user system < <(time_command "$path" "$@")
  elif [[ $* == *--record* ]]; then
    # A recording runs long, once: one after the other, compared in wall time.
    read -r mean user system < <(time_command "$path" "$@")
    read -r base_mean base_user base_system < <(time_command "$baseline/$program" "$@")
    speedup=$(printf '%.2fx' "$(echo "$base_mean / $mean" | bc -l)")
  else
    read -r mean user system base_mean base_user base_system < \
      <(time_by_turns "$(printf '%q ' "$path" "$@")" "$(printf '%q ' "$baseline/$program" "$@")")
    speedup=$(printf '%.2fx' "$(echo "($base_user + $base_system) / ($user + $system)" | bc -l)")
  fi
  results+=("$(printf '%-34s %7.1f s %8.3f s %7sx %7sx %16s MiB %9s' "$name" "$seconds" "$mean" \
    "$(ratio "$seconds" "$mean")" "$(ratio "$seconds" "$user + $system")" "$(peak_rss_mib "$path" "$@")" "$speedup")")
  # The baseline's own figures, from the same run, beside the new ones.
  if [[ -n $speedup ]]; then
    results+=("$(printf '%-34s %7.1f s %8.3f s %7sx %7sx %16s MiB' "  the baseline" "$seconds" "$base_mean" \
      "$(ratio "$seconds" "$base_mean")" "$(ratio "$seconds" "$base_user + $base_system")" \
      "$(peak_rss_mib "$baseline/$program" "$@")")")
  fi
}

if [[ -x $build/dravel ]]; then
  "$build/dravel" --headless --data "$data" --keys "$keys" --wav "$work/show.wav" >/dev/null 2>&1
  show_s=$(seconds_of_wav "$work/show.wav")
  show=(--headless --data "$data" --keys "$keys")
  measure "dravel --headless --keys $keys" "$show_s" dravel "${show[@]}"
  measure "dravel --headless --wav" "$show_s" dravel "${show[@]}" --wav "$work/show.wav"
  if command -v ffmpeg >/dev/null; then
    measure "dravel --headless --record" "$show_s" dravel "${show[@]}" --record "$work/show.mp4"
    # ffmpeg alone, encoding the same frames with the recorder's settings (the
    # recording decoded back to 320 x 400 is the source).
    cat >"$work/encode_only.sh" <<EOF
ffmpeg -hide_banner -loglevel error -nostdin -i "$work/show.mp4" -vf scale=320:400:flags=neighbor \\
  -f rawvideo -pix_fmt bgr0 - |
ffmpeg -hide_banner -loglevel error -y -f rawvideo -pix_fmt bgr0 -video_size 320x400 \\
  -framerate 125875/1796 -i - -vf scale=960:720:flags=neighbor,setsar=1 \\
  -c:v libx264 -preset veryfast -crf 16 -pix_fmt yuv420p -f nut /dev/null
EOF
    measure "ffmpeg alone, the same frames" "$show_s" "$(command -v bash)" "$work/encode_only.sh"
  fi
else
  echo "(no $build/dravel: the show's figures are skipped)"
fi

play=dravel-play
if [[ -x $build/$play ]]; then
  for device in sb lpt1 speaker; do
    rate=25
    [[ $device == speaker ]] && rate=7
    song=(--device "$device" --rate "$rate" -o "$work/song.wav" "$data/Dravel.005")
    "$build/$play" "${song[@]}" >/dev/null
    measure "dravel-play -o, $device at $rate kHz" "$(seconds_of_wav "$work/song.wav")" "$play" "${song[@]}"
  done
else
  echo "(no $build/$play: the player's figures are skipped)"
fi

# The player against another MOD player rendering the same module to a file at the
# same rate, mono, 8-bit, without interpolation: CPU time as a ratio, the two (and
# the baseline's player) timed by turns. The shipped module first, then the
# benchmark's own, each working one part of the player for a minute or more.
against_xmp=()
if [[ -x $build/$play ]] && command -v xmp >/dev/null; then
  modules=("$data"/Dravel.005)
  if [[ -x $build/bench/write_bench_modules ]]; then
    mkdir "$work/modules"
    "$build/bench/write_bench_modules" "$work/modules"
    modules+=("$work"/modules/*.mod)
  else
    echo "(no $build/bench/write_bench_modules, built with DRAVEL_BENCH: only the shipped module)"
  fi
  # With a baseline build, its player takes its turns too, a third command.
  with_baseline=""
  [[ -n $baseline && -x $baseline/$play ]] && with_baseline=1
  for module in "${modules[@]}" ${MODULES:-}; do
    commands=("$(printf '%q ' "$build/$play" --device sb --rate 25 -o "$work/ours.wav" "$module")"
      "$(printf '%q ' xmp -q -f 25000 -m -b 8 -i nearest -o "$work/xmp.wav" "$module")")
    [[ -n $with_baseline ]] && commands+=("$(printf '%q ' "$baseline/$play" --device sb --rate 25 -o "$work/base.wav" "$module")")
    read -r _ ours_user ours_system _ xmp_user xmp_system _ base_user base_system < <(time_by_turns "${commands[@]}")
    row=$(printf '%-34s %8.3f s %8.3f s %8.2f' "${module##*/}" "$(echo "$ours_user + $ours_system" | bc -l)" \
      "$(echo "$xmp_user + $xmp_system" | bc -l)" "$(echo "($ours_user + $ours_system) / ($xmp_user + $xmp_system)" | bc -l)")
    [[ -z $with_baseline ]] || row+=$(printf ' %10.2f' "$(echo "($base_user + $base_system) / ($xmp_user + $xmp_system)" | bc -l)")
    against_xmp+=("$row")
  done
fi

echo "== Whole programs (start-up included; $runs runs each, recordings $record_runs)"
printf '%-34s %9s %10s %8s %8s %20s %9s\n' "" "length" "wall" "x real" "x CPU" "peak RSS (child)" \
  "${baseline:+vs base}"
printf '%s\n' "${results[@]}"
if ((${#against_xmp[@]})); then
  echo "== dravel-play -o (Sound Blaster, 25 kHz) against xmp -f 25000 -m -b 8 -i nearest (CPU time)"
  printf '%-34s %10s %10s %8s %10s\n' module dravel-play xmp ratio "${with_baseline:+base ratio}"
  printf '%s\n' "${against_xmp[@]}"
fi
