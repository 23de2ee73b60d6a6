#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each on its seed corpus, the
# corpus it grew before and the findings kept in fuzz/regressions/, and prints how
# many inputs each ran; a crash, a hang, a leak or a sanitizer report fails. The
# targets run side by side, JOBS at a time (default: the number of cores), each
# on one core.
#   scripts/fuzz.sh [BUILD_DIR [SECONDS]]      (defaults: build-fuzz, 60)
# The input that failed is left in BUILD_DIR/fuzz/findings/; run a target on it
# to see the report again: BUILD_DIR/fuzz/<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
seconds=${2:-60}
jobs=${JOBS:-$(nproc)}
fuzz_dir=$build_dir/fuzz
mkdir -p "$fuzz_dir/findings"

# 1234567 -> 1,234,567
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

# fuzz NAME: one campaign, its lines of outcome into $fuzz_dir/NAME.outcome.
fuzz() {
  local name=$1 target=$fuzz_dir/${1}_fuzz corpus=$fuzz_dir/corpus/$1 log=$fuzz_dir/$1.log kept=() runs
  mkdir -p "$corpus"
  [[ -d fuzz/regressions/$name ]] && kept=("fuzz/regressions/$name")
  if "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=70000 -print_final_stats=1 \
      -artifact_prefix="$fuzz_dir/findings/$name-" "$corpus" "$fuzz_dir/seeds/$name" "${kept[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    runs=${runs:-0}
    echo "fuzz $name: $(grouped "$runs") executions in $seconds s ($(grouped $((runs / seconds)))/s), no finding" \
      >"$fuzz_dir/$name.outcome"
  else
    { echo "fuzz $name: FINDING (log: $log)"
      grep -E '^(==[0-9]+==|SUMMARY|.*runtime error)' "$log" | head -5 || true; } >"$fuzz_dir/$name.outcome"
  fi
}

status=0
names=()
# The targets the sources name: a build directory may still hold older ones.
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  if [[ ! -x $fuzz_dir/${name}_fuzz ]]; then
    echo "fuzz $name: not built (cmake --build $build_dir --target fuzzers)"
    status=1
    continue
  fi
  names+=("$name")
  rm -f "$fuzz_dir/$name.outcome"
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  fuzz "$name" &
done
wait
for name in "${names[@]}"; do
  outcome=$fuzz_dir/$name.outcome
  [[ -s $outcome ]] || echo "fuzz $name: FINDING (no outcome; log: $fuzz_dir/$name.log)" >"$outcome"
  cat "$outcome"
  grep -q '^fuzz [a-z_]*: FINDING' "$outcome" && status=1
done
exit $status
