#!/usr/bin/env bash
# Instruction counts (callgrind: exact, where times on this shared machine are not)
# of the song through the Sound Blaster at 25 kHz and of the headless show, with
# and without --wav, and the cost of one timer interrupt.
#
#   bench/instructions.sh [BUILD_DIR [BASELINE_BUILD_DIR]]
#       BUILD_DIR defaults to build. With a baseline build, both are counted and
#       the ratios printed. Build both alike (e.g. both by scripts/setup.sh, so
#       both profile-guided, with CMAKE_ARGS=-DDRAVEL_WINDOW=OFF, so neither loads
#       SDL); the runs go side by side, one process each.
#   KEYS=11 bench/instructions.sh    the show's dialogue answers (default 36)
#
# "Per interrupt" is the player's instructions outside the 48 kHz rendering over
# the timer interrupts taken (the handler's calls): the foreground is idle, so that
# is the events, the delivery and the handler with its mixing.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v valgrind >/dev/null || { echo "bench/instructions.sh needs valgrind (scripts/setup.sh test installs it)" >&2; exit 1; }
build=$(realpath "${1:-build}")
baseline=${2:+$(realpath "$2")}
keys=${KEYS:-36}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count NAME BUILD KIND: one callgrind run, its output in $work/NAME.KIND.cg
count() {
  local name=$1 b=$2 kind=$3 out=$work/$1.$3.cg
  case $kind in
    play) valgrind --tool=callgrind --callgrind-out-file="$out" "$b/dravel-play" --device sb --rate 25 \
            -o "$work/$name.wav" "$b/data/Dravel.005" ;;
    show) valgrind --tool=callgrind --callgrind-out-file="$out" "$b/dravel" --headless --data "$b/data" --keys "$keys" ;;
    wav) valgrind --tool=callgrind --callgrind-out-file="$out" "$b/dravel" --headless --data "$b/data" --keys "$keys" \
           --wav "$work/$name.show.wav" ;;
  esac >/dev/null 2>&1
}

total() { awk '/^totals:|^summary:/ {print $2; exit}' "$1"; }

# The calls made to the Sound Blaster's timer handler: one per interrupt taken.
interrupts() {
  awk '
    /^c?fn=\(/ {
      id = $0; sub(/^c?fn=\(/, "", id); rest = id; sub(/\).*/, "", id)
      sub(/^[0-9]+\) ?/, "", rest); if (rest != "") name[id] = rest
      if ($0 ~ /^cfn=/) target = id
    }
    /^calls=/ { n = $0; sub(/^calls=/, "", n); sub(/ .*/, "", n); calls[target] += n }
    END { for (id in calls) if (name[id] ~ /blaster_timer_handler/ && calls[id] > best) best = calls[id]; print best + 0 }
  ' "$1"
}

# The instructions of the 48 kHz rendering, inclusive.
rendering() {
  callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
    awk '/AudioPath::render_until/ && /\]$/ {gsub(",", "", $1); print $1; exit}'
}

names=(new)
builds=("$build")
if [[ -n $baseline ]]; then
  names+=(baseline)
  builds+=("$baseline")
fi
pids=()
for i in "${!names[@]}"; do
  for kind in play show wav; do
    count "${names[$i]}" "${builds[$i]}" "$kind" &
    pids+=($!)
  done
done
for pid in "${pids[@]}"; do wait "$pid"; done

per_interrupt() { # FILE
  echo "$(( ($(total "$1") - $(rendering "$1")) / $(interrupts "$1") ))"
}
giga() { printf '%.3f G' "$(echo "scale=6; $1 / 1000000000" | bc)"; }
plain() { echo "$1"; }

# row LABEL FORMAT FIGURE: FIGURE of this build (and the baseline's), formatted,
# with their ratio.
row() {
  local label=$1 format=$2 figure=$3 new old
  new=$($figure "$work/new.cg")
  if [[ -z $baseline ]]; then
    printf '%-44s %14s\n' "$label" "$($format "$new")"
    return
  fi
  old=$($figure "$work/baseline.cg")
  printf '%-44s %14s %14s %8.3f\n' "$label" "$($format "$new")" "$($format "$old")" "$(echo "scale=6; $new / $old" | bc)"
}

[[ -z $baseline ]] || printf '%-44s %14s %14s %8s\n' "" "this build" "baseline" "ratio"
for kind in play show wav; do
  case $kind in
    play) label="dravel-play -o, SB 25 kHz" ;;
    show) label="headless show (keys $keys)" ;;
    wav) label="headless show with --wav" ;;
  esac
  for name in "${names[@]}"; do ln -sf "$work/$name.$kind.cg" "$work/$name.cg"; done
  row "$label" giga total
done
for name in "${names[@]}"; do ln -sf "$work/$name.play.cg" "$work/$name.cg"; done
row "per timer interrupt (all but the rendering)" plain per_interrupt
row "timer interrupts in the song" plain interrupts
if [[ -n $baseline ]]; then
  for file in wav show.wav; do
    if cmp -s "$work/new.$file" "$work/baseline.$file"; then same="the same bytes"; else same="DIFFERENT"; fi
    echo "recording ($file): $same"
  done
fi
