#!/usr/bin/env bash
# Builds Dravel and runs every test, in these passes; any failure or finding fails:
#   1. the test suite (build/);
#   2. the test suite again under AddressSanitizer and UndefinedBehaviorSanitizer,
#      with bounds-checked standard containers (build-asan/, only what the tests need);
#   3. the golden runs (label `golden`) built with clang, sanitized (build-fuzz/);
#   4. each fuzz target for FUZZ_SECONDS (default 60) on its seed corpus, built with
#      clang and libFuzzer (build-fuzz/). FUZZ_SECONDS=0 skips it.
# The sanitizer pass leaves out the soak's long run (label `long`). Every pass
# checks the golden runs against the same files: hashes that differ between the
# builds point to undefined behaviour or an uninitialised value.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}

echo "== Tests"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVEL_SANITIZE=ON -DDRAVEL_WINDOW=OFF \
  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS >/dev/null
cmake --build build-asan --target dravel_tests -j "$jobs"
ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE long

echo "== Golden runs built with clang"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRAVEL_FUZZ=ON -DDRAVEL_SANITIZE=ON \
  -DDRAVEL_WINDOW=OFF -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --target golden_tests -j "$jobs"
ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L golden

if ((fuzz_seconds > 0)); then
  echo "== Fuzzing, ${fuzz_seconds} s a target"
  cmake --build build-fuzz --target fuzzers -j "$jobs"
  scripts/fuzz.sh build-fuzz "$fuzz_seconds"
fi
