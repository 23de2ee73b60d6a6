#!/usr/bin/env bash
# The user's terminal after a run, in a real terminal (tmux): whether the show
# ends by itself at an Esc, by Ctrl-C or SIGTERM during the menus, or with a
# failure (and Ctrl-Z stops nothing while the terminal is raw), the screen and the cursor are as before the start, the terminal's
# settings are unchanged, and a failure message stays on the screen below.
#
#   terminal_screen_test.sh DRAVEL DATA_DIR
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
if ! command -v tmux >/dev/null; then
  echo "tmux missing: skipped"
  exit 77
fi
work=$(mktemp -d)
socket=""
trap '[ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cases_run=0
failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# The terminal runs this: two lines, then dravel, then nothing more is printed.
cat >"$work/inside.sh" <<'INSIDE'
work=$1
shift
printf 'first line\nsecond line\n'
stty -g >"$work/stty.before"
echo $$ >"$work/shell.pid"
"$@" 2>"$work/stderr"
echo $? >"$work/status"
stty -g >"$work/stty.after"
exec sleep 60
INSIDE

wait_for() {  # FILE or "pane:TEXT", for a minute at most: a busy machine only makes it slower
  local deadline=$((SECONDS + 60))
  while ((SECONDS < deadline)); do
    if [[ $1 == pane:* ]]; then
      tmux -L "$socket" capture-pane -p -t run 2>/dev/null | grep -qF "${1#pane:}" && return 0
    elif [ -s "$1" ]; then
      return 0
    fi
    sleep 0.05
  done
  return 1
}

# name | how it ends (keys to send, "TERM", or nothing) | expected status | text left below the two lines
run_case() {
  local name=$1 action=$2 expected=$3 message=$4
  shift 4
  rm -f "$work"/status "$work"/stty.* "$work"/stderr
  [ -n "$socket" ] && tmux -L "$socket" kill-server 2>/dev/null
  cases_run=$((cases_run + 1))
  socket="dravel-test-$$-$cases_run"  # a server of its own for each case
  tmux -L "$socket" -f /dev/null new-session -d -s run -x 100 -y 30 \
    bash --norc --noprofile "$work/inside.sh" "$work" "$dravel" "$@"
  case "$action" in
    "") ;;
    TERM)
      wait_for "pane:Select Sound Device" || fail "$name: no menu"
      kill -TERM "$(pgrep -P "$(cat "$work/shell.pid")" -x dravel)" ;;
    *)
      wait_for "pane:Select Sound Device" || fail "$name: no menu"
      tmux -L "$socket" send-keys -t run $action ;;
  esac
  wait_for "$work/stty.after" || { fail "$name: did not end"; return; }
  local status
  status=$(cat "$work/status")
  [ "$status" = "$expected" ] || fail "$name: status $status, expected $expected ($(cat "$work/stderr"))"
  cmp -s "$work/stty.before" "$work/stty.after" || fail "$name: terminal settings changed"
  local screen expected_screen cursor expected_cursor
  screen=$(tmux -L "$socket" capture-pane -p -t run | sed -e 's/ *$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
  expected_screen=$(printf 'first line\nsecond line')
  expected_cursor="0 2"
  if [ -n "$message" ]; then
    expected_screen=$(printf 'first line\nsecond line\n%s' "$message")
    expected_cursor="0 3"
  fi
  [ "$screen" = "$expected_screen" ] || fail "$name: screen after the run:
$screen"
  cursor=$(tmux -L "$socket" display -p -t run '#{cursor_x} #{cursor_y}')
  [ "$cursor" = "$expected_cursor" ] || fail "$name: cursor at $cursor, expected $expected_cursor"
}

run_case "Esc in the show" "" 0 "" --headless --keys 36 --data "$data" --esc-at 200
run_case "typed keys, end of the show by Esc" "3 6" 0 "" --headless --data "$data" --esc-at 200
run_case "Ctrl-Z at the menu is only a key" "C-z 3 6" 0 "" --headless --data "$data" --esc-at 200
run_case "Ctrl-C at the menu" "C-c" 130 "" --headless --data "$data"
run_case "SIGTERM at the menu" TERM 143 "" --headless --data "$data"
mkdir -p "$work/empty"
run_case "a missing data file" "" 3 "Cannot open Dravel.004" --headless --keys 36 --data "$work/empty"

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "terminal screen: all passed"
