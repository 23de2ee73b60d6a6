#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each on its seed corpus, the
# corpus it grew before and the findings kept in fuzz/regressions/, and prints how
# many inputs each ran; a crash, a hang, a leak or a sanitizer report fails.
#   scripts/fuzz.sh [BUILD_DIR [SECONDS]]      (defaults: build-fuzz, 60)
# The input that failed is left in BUILD_DIR/fuzz/findings/; run a target on it
# to see the report again: BUILD_DIR/fuzz/<target> FILE.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
seconds=${2:-60}
fuzz_dir=$build_dir/fuzz
mkdir -p "$fuzz_dir/findings"

# 1234567 -> 1,234,567
grouped() { sed ':a;s/\B[0-9]\{3\}\>/,&/;ta' <<<"$1"; }

status=0
# The targets the sources name: a build directory may still hold older ones.
for source in fuzz/*_fuzz.cpp; do
  name=$(basename "$source" _fuzz.cpp)
  target=$fuzz_dir/${name}_fuzz
  if [[ ! -x $target ]]; then
    echo "fuzz $name: not built (cmake --build $build_dir --target fuzzers)"
    status=1
    continue
  fi
  corpus=$fuzz_dir/corpus/$name
  mkdir -p "$corpus"
  kept=()
  [[ -d fuzz/regressions/$name ]] && kept=("fuzz/regressions/$name")
  log=$fuzz_dir/$name.log
  if "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -max_len=70000 -print_final_stats=1 \
      -artifact_prefix="$fuzz_dir/findings/$name-" "$corpus" "$fuzz_dir/seeds/$name" "${kept[@]}" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    runs=${runs:-0}
    echo "fuzz $name: $(grouped "$runs") executions in $seconds s ($(grouped $((runs / seconds)))/s), no finding"
  else
    echo "fuzz $name: FINDING (log: $log)"
    grep -E '^(==[0-9]+==|SUMMARY|.*runtime error)' "$log" | head -5 || true
    status=1
  fi
done
exit $status
