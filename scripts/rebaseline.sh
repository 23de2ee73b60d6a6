#!/usr/bin/env bash
# Writes every reference file of the golden runs (tests/golden/) anew, from the
# plain build (build/), and checks them once more. Only for a change meant to
# alter what the show or the player shows, plays or asks of the PC: review the
# difference, and say in the commit why it changed.
#   scripts/rebaseline.sh            (JOBS=N to limit the parallel runs)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build build --target golden_tests -j "$jobs"
rm -f tests/golden/*.txt
DRAVEL_REBASELINE=1 ctest --test-dir build -L golden -j "$jobs" --output-on-failure
ctest --test-dir build -L golden -j "$jobs" --output-on-failure
git status --short tests/golden
