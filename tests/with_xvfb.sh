#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: an Xvfb that picks a free
# display number itself and reports it once it accepts clients (-displayfd), with
# an authority file of its own, so that any number of these can start at once, on
# one machine or in several roots of one machine. The command gets DISPLAY and
# XAUTHORITY; the server ends with it. Status: the command's, or 1 when the server
# does not come up.
#
#   with_xvfb.sh WIDTHxHEIGHTxDEPTH [XVFB_OPTION...] -- COMMAND [ARG...]
set -uo pipefail

screen=$1
shift
server_options=()
while (($#)) && [ "$1" != -- ]; do
  server_options+=("$1")
  shift
done
shift

dir=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

# The server reads its cookie from the file whatever display the entry names; the
# clients' entry, for the number the server chose, is added once it is known.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
touch "$dir/authority"
xauth -q -f "$dir/authority" add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -auth "$dir/authority" -nolisten tcp -screen 0 "$screen" "${server_options[@]}" \
  3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
# The number comes when the server is ready; a server that fails closes the pipe
# with nothing written. The limit only ends a wait that nothing would end.
read -r -t 120 number <"$dir/display"
if [ -z "${number:-}" ]; then
  echo "with_xvfb.sh: Xvfb did not start: $(tail -n 5 "$dir/log")" >&2
  exit 1
fi
xauth -q -f "$dir/authority" add ":$number" . "$cookie"

DISPLAY=:$number XAUTHORITY=$dir/authority "$@"
