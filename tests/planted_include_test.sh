#!/usr/bin/env bash
# The layers' rule as the build holds it: a file compiled as a library's own sees
# the headers of the libraries it links and no others. Each case plants a file
# that includes one header and compiles it against one library's include set (as
# CMake gives it, in INCLUDE_SETS/LIBRARY): an include that points up or across
# must fail to compile for want of the header, and one the layers allow must
# compile, so that the check is seen to tell the two apart.
#   planted_include_test.sh CXX INCLUDE_SETS
set -uo pipefail
source "$(dirname "$0")/script_checks.sh"
cxx=$1 sets=$2

# LIBRARY HEADER EXPECTED (compiles | missing)
cases=(
  "dravel_platform show/show_run.hpp missing"                # the virtual PC knows no system
  "dravel_system host/runs/pc_keys.hpp missing"              # nothing below the front ends includes them
  "dravel_capture host/window/window_host.hpp missing"       # the file writers know no front end
  "dravel_capture host/runs/exit_status.hpp missing"         # nor the runs
  "dravel_runs host/programs/options.hpp missing"            # no room includes the programs
  "dravel_runs host/terminal/terminal.hpp missing"           # a run knows no front end
  "dravel_inspection host/window/window_inspector.hpp missing"
  "dravel_terminal host/window/window_host.hpp missing"      # the terminal and the window
  "dravel_window host/terminal/terminal.hpp missing"         # do not know each other
  "dravel_window host/programs/options.hpp missing"
  "dravel_capture host/capture/capture.hpp compiles"         # a room's own header
  "dravel_runs host/capture/capture.hpp compiles"            # what the layers allow
  "dravel_inspection host/runs/show_survey.hpp compiles"
  "dravel_terminal host/runs/run_console.hpp compiles"
  "dravel_window host/inspection/machine_snapshot.hpp compiles"
  "dravel_programs host/terminal/terminal.hpp compiles"
)

for case in "${cases[@]}"; do
  read -r library header expected <<<"$case"
  [ -f "$sets/$library" ] || { fail "$library: no include set in $sets"; continue; }
  mapfile -t -d ';' directories < <(tr -d '\n' <"$sets/$library")
  echo "#include \"$header\"" >"$work/planted.cpp"
  if "$cxx" -std=c++20 -fsyntax-only "${directories[@]/#/-I}" "$work/planted.cpp" 2>"$work/errors"; then
    got=compiles
  elif grep -qE "$header('|:)? (file not found|No such file)" "$work/errors"; then
    got=missing
  else
    got="failed otherwise: $(head -n 3 "$work/errors")"
  fi
  [ "$got" = "$expected" ] || fail "$library including $header: $got, expected $expected"
done

finish "planted includes"
