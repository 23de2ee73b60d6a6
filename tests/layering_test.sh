#!/usr/bin/env bash
# The layers' rule, read from the includes: each folder includes only the layers
# below it, and the system's code sees the PC through the bus header alone.
#   layering_test.sh SOURCE_DIR        (the project's src/)
set -uo pipefail
src=$1
failures=0

# forbid FOLDER PATTERN WHY: no file under FOLDER includes a header matching PATTERN.
forbid() {
  local folder=$1 pattern=$2 why=$3 found
  found=$(grep -rnE "^#include \"($pattern)" "$src/$folder" 2>/dev/null)
  if [ -n "$found" ]; then
    echo "FAIL $folder: $why"
    sed 's/^/  /' <<<"$found"
    failures=$((failures + 1))
  fi
}

for folder in platform show player graphics; do
  forbid "$folder" 'host/' "the front ends are the top layer; nothing below includes them"
done
forbid platform 'show/|player/|graphics/' "the virtual PC knows nothing of the system it runs"
forbid graphics 'show/|player/' "graphics draws from what it is given"
forbid player 'show/|graphics/' "the player sits beside graphics, below the show"
for folder in show player graphics; do
  forbid "$folder" 'platform/machine\.hpp' "the system's code sees the PC through platform/bus.hpp"
done

if ((failures)); then
  echo "$failures rule(s) broken"
  exit 1
fi
echo "layers: every include points down"
