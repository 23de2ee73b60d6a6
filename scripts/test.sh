#!/usr/bin/env bash
# Builds Dravel and runs every test, in these passes; any failure or finding fails:
#   1. the format of the C++ sources (scripts/check_format.sh), counted as one test;
#   2. the test suite (build/);
#   3. the test suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
#      with bounds-checked standard containers (build-asan/, only what the tests need);
#   4. the golden runs (label `golden`) built with clang, sanitized (build-fuzz/);
#   5. each fuzz target for FUZZ_SECONDS (default 60) on its seed corpus, built with
#      clang and libFuzzer (build-fuzz/), the targets side by side, one a core.
#      FUZZ_SECONDS=0 skips it;
#   6. the web page (label `web`), built with emscripten and driven in headless
#      Chromium and Firefox ESR (scripts/web.sh test; build-web/).
# The sanitizer pass leaves out the soak's long run (label `long`). Every pass
# checks the golden runs against the same files: hashes that differ between the
# builds point to undefined behaviour or an uninitialised value. Every build
# treats warnings as errors, but for the programs' own code in the profile-guided
# build/ (see CMakeLists.txt). The last line adds up all passes: each test of each
# ctest run, and each fuzz target as one test.
set -euo pipefail
cd "$(dirname "$0")/.."
CMAKE_ARGS="-DDRAVEL_WERROR=ON ${CMAKE_ARGS:-}" scripts/setup.sh test
jobs=${JOBS:-$(nproc)}
fuzz_seconds=${FUZZ_SECONDS:-60}

passed=0 failed=0 skipped=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# ctest with these arguments, its output as it comes; its counts join the totals
# (ctest counts a skipped test as passed). No summary from ctest counts as a failure.
run_ctest() {
  ctest "$@" 2>&1 | tee "$log" || true
  local summary total failures skips
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log") || {
    failed=$((failed + 1))
    return
  }
  failures=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  skips=$(grep -cE '^\s+[0-9]+ - .* \((Skipped|Disabled)\)$' "$log") || true
  passed=$((passed + total - failures - skips))
  failed=$((failed + failures))
  skipped=$((skipped + skips))
}

# scripts/fuzz.sh, one line a target: each target with a finding fails.
run_fuzz() {
  local status=0 targets findings
  scripts/fuzz.sh "$@" | tee "$log" || status=1
  targets=$(grep -cE '^fuzz [a-z_]+:' "$log") || true
  findings=$(grep -cE '^fuzz [a-z_]+:.*FINDING' "$log") || true
  passed=$((passed + targets - findings))
  failed=$((failed + findings))
  ((status == 0 || findings > 0)) || failed=$((failed + 1)) # a failure no target's line names
}

echo "== Format"
if scripts/check_format.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

echo "== Tests"
run_ctest --test-dir build --output-on-failure -j "$jobs" -LE web

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVEL_SANITIZE=ON -DDRAVEL_WINDOW=OFF \
  -DDRAVEL_WERROR=ON -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS >/dev/null
cmake --build build-asan --target dravel_tests -j "$jobs"
ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'long|web'

echo "== Golden runs built with clang"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVEL_FUZZ=ON -DDRAVEL_SANITIZE=ON \
  -DDRAVEL_WINDOW=OFF -DDRAVEL_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target golden_tests -j "$jobs"
ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L golden

if ((fuzz_seconds > 0)); then
  echo "== Fuzzing, ${fuzz_seconds} s a target"
  cmake --build build-fuzz --target fuzzers -j "$jobs"
  run_fuzz build-fuzz "$fuzz_seconds"
fi

echo "== The web page in headless Chromium and Firefox ESR"
run_ctest --test-dir build --output-on-failure -L web

echo "tests: $passed passed, $failed failed$( ((skipped == 0)) || echo ", $skipped skipped")"
((failed == 0))
