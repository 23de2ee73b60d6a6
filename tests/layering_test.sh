#!/usr/bin/env bash
# The layers' rule, read from the includes: each folder includes only the layers
# below it, the system's code sees the PC through the bus header alone, and the
# front ends' rooms that should not know each other include nothing of each other.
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

# The front ends' rooms (src/host/*): the runs, the machine snapshot's decoders and
# the file writers serve every front end and know none; the terminal, the window
# and the page know nothing of each other; the web page writes no files of its own.
forbid host/runs 'host/(programs|terminal|window|inspection|web)/' "a run knows no front end"
forbid host/inspection 'host/(programs|terminal|window|capture|web)/' "the decoders serve the window and the page alike"
forbid host/capture 'host/(programs|runs|terminal|window|inspection|web)/' "the file writers take what they are given"
forbid host/terminal 'host/(programs|window|web)/' "the terminal and the window do not know each other"
forbid host/window 'host/(programs|terminal|web)/' "the terminal and the window do not know each other"
forbid host/web 'host/(programs|window|capture)/' "the page writes no files and has no window"

if ((failures)); then
  echo "$failures rule(s) broken"
  exit 1
fi
echo "layers: every include points down"
