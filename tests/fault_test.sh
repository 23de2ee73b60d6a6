#!/usr/bin/env bash
# Faults from the command line: damaged, missing and unreadable data files, no data
# directory, too little memory, no Sound Blaster, no printer port. Each case runs
#   dravel --headless --data DIR --keys KEYS ...
# on a copy of the show's data with one fault put in, and must end with its status
# and its message. It runs once with plain input and output, and once more on a
# pseudo-terminal, where the terminal's settings must be the same after the run as
# before and the alternate screen, if entered, must be left.
#
# dravel-play, given as a third argument, gets the module cases too: each must end
# with status 1 and its message, a wrong option with status 2, and live playback
# on a machine without a sound card with one line of its own.
#
# Then the outputs under faults: a device node (as root), a FIFO, a symbolic link
# and standard output as the file written; two runs writing one file at once;
# closed standard descriptors; a failed run over files already there; a stop
# signal; a headless run past its bound; and a window whose X server ends under it
# on a pseudo-terminal.
#
#   fault_test.sh DRAVEL DATA_DIR [DRAVEL_PLAY]
set -uo pipefail

dravel=$(realpath "$1")
data=$(realpath "$2")
player=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT

failures=0
passed=0
skipped=0

fail() {
  echo "FAIL $1: $2"
  failures=$((failures + 1))
}

# Big enough for the show to get going, small enough to keep the run short.
esc_frame=150

# Sample 1's length word in the module header: 32,767 words.
claim_64k_sample() {
  printf '\177\377' | dd of=Dravel.005 bs=1 seek=42 conv=notrunc status=none
}

# name | fault (shell, run in the copy's directory) | options | status | text in the output
cases=(
  "002 missing        | rm Dravel.002                     | --keys 11 | 3 | Cannot open Dravel.002"
  "002 empty          | : > Dravel.002                    | --keys 11 | 4 | Dravel.002 is too short"
  "002 cut to 1 byte  | truncate -s 1 Dravel.002          | --keys 11 | 4 | Dravel.002 is too short"
  "002 cut to half    | truncate -s 8192 Dravel.002       | --keys 11 | 4 | Dravel.002 is too short"
  "002 one byte short | truncate -s -1 Dravel.002         | --keys 11 | 4 | Dravel.002 is too short"
  "002 a directory    | rm Dravel.002; mkdir Dravel.002   | --keys 11 | 3 | Cannot open Dravel.002"
  "002 unreadable     | chmod 000 Dravel.002              | --keys 11 | 3 | Cannot open Dravel.002"
  "003 missing        | rm Dravel.003                     | --keys 11 | 3 | Cannot open Dravel.003"
  "003 empty          | : > Dravel.003                    | --keys 11 | 4 | Dravel.003 is damaged"
  "003 header only    | truncate -s 6 Dravel.003          | --keys 11 | 4 | Dravel.003 is damaged"
  "003 cut to half    | truncate -s \$((size / 2)) Dravel.003 | --keys 11 | 4 | Dravel.003 is damaged"
  "003 one byte short | truncate -s -1 Dravel.003         | --keys 11 | 4 | Dravel.003 is damaged"
  "003 a directory    | rm Dravel.003; mkdir Dravel.003   | --keys 11 | 3 | Cannot open Dravel.003"
  "003 unreadable     | chmod 000 Dravel.003              | --keys 11 | 3 | Cannot open Dravel.003"
  "004 missing        | rm Dravel.004                     | --keys 11 | 3 | Cannot open Dravel.004"
  "004 empty          | : > Dravel.004                    | --keys 11 | 4 | Dravel.004 is too short"
  "004 cut to 1 byte  | truncate -s 1 Dravel.004          | --keys 11 | 4 | Dravel.004 is too short"
  "004 one byte short | truncate -s -1 Dravel.004         | --keys 11 | 4 | Dravel.004 is too short"
  "004 a directory    | rm Dravel.004; mkdir Dravel.004   | --keys 11 | 3 | Cannot open Dravel.004"
  "004 unreadable     | chmod 000 Dravel.004              | --keys 11 | 3 | Cannot open Dravel.004"
  "005 missing        | rm Dravel.005                     | --keys 11 | 3 | Cannot open Dravel.005"
  "005 empty          | : > Dravel.005                    | --keys 11 | 4 | Dravel.005 is damaged or too large"
  "005 cut in header  | truncate -s 600 Dravel.005        | --keys 11 | 4 | Dravel.005 is damaged or too large"
  "005 cut in patterns| truncate -s 1600 Dravel.005       | --keys 11 | 4 | Dravel.005 is damaged or too large"
  # Sample data cut short plays as silence where it is missing: the show runs.
  "005 cut in samples | truncate -s -1 Dravel.005         | --keys 11 --esc-at $esc_frame | 0 |"
  "005 a directory    | rm Dravel.005; mkdir Dravel.005   | --keys 11 | 3 | Cannot open Dravel.005"
  "005 unreadable     | chmod 000 Dravel.005              | --keys 11 | 3 | Cannot open Dravel.005"
  "no data directory  | :                                 | --keys 11 --data \$dir/none | 2 | no such directory"
  "--data names a file| :                                 | --keys 11 --data \$dir/data/Dravel.002 | 2 | not a directory"
  "a wrong option     | :                                 | --keys 11 --bogus | 2 | unknown option '--bogus'"
  "empty data dir     | rm Dravel.00?                     | --keys 11 | 3 | Cannot open Dravel.004"
  # The two picture blocks come first; at 256 KiB the module's blocks are what no
  # longer fits once sample 1 claims 64 KiB (its data cut short by the file's end).
  "memory 128 KiB     | :                                 | --keys 11 --memory 128 | 5 | Not enough memory for Dravel.003"
  "memory 200 KiB     | :                                 | --keys 11 --memory 200 | 5 | Not enough memory for Dravel.003"
  "memory 256 KiB     | claim_64k_sample                  | --keys 11 --memory 256 | 4 | Dravel.005 is damaged or too large"
  "big sample, 640 KiB| claim_64k_sample                  | --keys 11 --esc-at $esc_frame | 0 |"
  "no Sound Blaster   | :                                 | --keys 31 --sb none | 6 | No SoundBlaster Detected !!!!!"
  "Sound Blaster 250  | :                                 | --keys 31 --sb 250 --esc-at $esc_frame | 0 |"
  # A printer port the BIOS does not list: the key is refused and the dialogue
  # waits for another, which never comes.
  "no LPT1            | :                                 | --keys 1 --lpt1 none | 66 | the input has ended"
  "no LPT1, twice     | :                                 | --keys 11 --lpt1 none | 66 | the input has ended"
  "no LPT2            | :                                 | --keys 2 --lpt2 none | 66 | the input has ended"
  "no LPT1, then LPT2 | :                                 | --keys 21 --lpt1 none --esc-at $esc_frame | 0 |"
)

trim() {
  local s=$1
  s=${s#"${s%%[![:space:]]*}"}
  printf '%s' "${s%"${s##*[![:space:]]}"}"
}

have_script=0
command -v script >/dev/null && have_script=1
# Root reads a file whatever its mode, so as root the unreadable-file cases run as
# nobody, where setpriv(1) allows it, and are skipped where it does not.
unprivileged=()
if [ "$(id -u)" -eq 0 ]; then
  if command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
    unprivileged=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    chmod 755 "$work"
  else
    unprivileged=(none)
  fi
fi

# The terminal check: the run on a pseudo-terminal, its settings read before and
# after, the escape sequences it wrote, and the message where the user sees it
# once the run is over: after the alternate screen was left.
check_on_terminal() {
  local name=$1 dir=$2 status=$3 text=$4
  shift 4
  local t=$work/tty
  rm -rf "$t"
  mkdir -p "$t"
  local command="stty -g > $t/before; $(printf '%q ' "$@"); echo \$? > $t/status; stty -g > $t/after"
  (cd "$dir" && timeout 60 script -qec "$command" "$t/typescript" </dev/null >/dev/null 2>&1)
  if [ "$(cat "$t/status" 2>/dev/null)" != "$status" ]; then
    fail "$name" "on a terminal: status $(cat "$t/status" 2>/dev/null || echo none), expected $status"
  elif ! cmp -s "$t/before" "$t/after"; then
    fail "$name" "on a terminal: the settings were not restored"
  elif grep -q $'\e\\[?1049h' "$t/typescript" &&
       ! tr -d '\n' < "$t/typescript" | grep -q $'\e\\[?1049h.*\e\\[?1049l'; then
    fail "$name" "on a terminal: the alternate screen was not left"
  elif [ -n "$text" ] && ! awk -v RS='\033\\[\\?1049l' 'END { exit index($0, text) == 0 }' text="$text" "$t/typescript"; then
    fail "$name" "on a terminal: \"$text\" is not on the user's screen after the run"
  else
    return 0
  fi
  return 1
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name fault options status text <<<"$entry"
  name=$(trim "$name")
  fault=$(trim "$fault")
  options=$(trim "$options")
  status=$(trim "$status")
  text=$(trim "$text")

  runner=()
  if [[ $fault == chmod* ]] && ((${#unprivileged[@]})); then
    if [ "${unprivileged[0]}" = none ]; then
      echo "skip $name: running as root, who reads a file whatever its mode, and no setpriv to drop that"
      skipped=$((skipped + 1))
      continue
    fi
    runner=("${unprivileged[@]}")
  fi

  dir=$work/case
  chmod -R u+rwx "$dir" 2>/dev/null
  rm -rf "$dir"
  mkdir -p "$dir/data"
  chmod 755 "$dir" "$dir/data"
  cp "$data"/Dravel.00? "$dir/data/"
  size=$(stat -c %s "$dir/data/Dravel.003")
  (cd "$dir/data" && size=$size eval "$fault") || { fail "$name" "could not set up the fault"; continue; }
  options=${options//\$dir/$dir}
  # shellcheck disable=SC2206
  args=(--headless --data "$dir/data" $options)

  (cd "$dir" && timeout 60 "${runner[@]}" "$dravel" "${args[@]}" </dev/null >"$dir/out" 2>"$dir/err")
  got=$?
  if [ "$got" != "$status" ]; then
    fail "$name" "status $got, expected $status; output: $(cat "$dir/out" "$dir/err" | tail -c 200 | tr -d '\r')"
    continue
  fi
  if [ -n "$text" ] && ! grep -qF -- "$text" "$dir/out" "$dir/err"; then
    fail "$name" "no \"$text\" in the output: $(cat "$dir/out" "$dir/err" | tail -c 200 | tr -d '\r')"
    continue
  fi
  # On a terminal input never ends, so a run that waits for a key is not repeated there.
  if ((have_script)) && [ "$status" != 66 ]; then
    check_on_terminal "$name" "$dir" "$status" "$text" "${runner[@]}" "$dravel" "${args[@]}" || continue
  fi
  echo "ok   $name: status $status${text:+, \"$text\"}${runner:+ (as nobody)}"
  passed=$((passed + 1))
done

# On a terminal the one way out of a wait for a key is a signal; it too restores.
if ((have_script)); then
  dir=$work/signal
  mkdir -p "$dir"
  command="stty -g > $dir/before; $(printf '%q ' "$dravel" --headless --data "$data" --lpt1 none --keys 1) < /dev/tty & sleep 1; kill -TERM \$!; wait \$!; echo \$? > $dir/status; stty -g > $dir/after"
  timeout 60 script -qec "$command" "$dir/typescript" </dev/null >/dev/null 2>&1
  if [ "$(cat "$dir/status" 2>/dev/null)" != 143 ]; then
    fail "SIGTERM at the dialogue" "status $(cat "$dir/status" 2>/dev/null || echo none), expected 143"
  elif ! cmp -s "$dir/before" "$dir/after"; then
    fail "SIGTERM at the dialogue" "the terminal's settings were not restored"
  else
    echo "ok   SIGTERM at the dialogue: status 143, terminal restored"
    passed=$((passed + 1))
  fi
else
  echo "skip the terminal checks: no script(1)"
fi

# The module player takes whatever file it is handed.
if [ -n "$player" ]; then
  dir=$work/player
  mkdir -p "$dir/dir.mod"
  : > "$dir/empty.mod"
  head -c 3000 "$data/Dravel.005" > "$dir/cut.mod"
  head -c 1084 /dev/zero > "$dir/zeros.mod"
  cp "$data/Dravel.005" "$dir/-dash.mod"
  # arguments | status | text on standard error
  player_cases=(
    "--info missing.mod              | 1 | cannot open"
    "--info dir.mod                  | 1 | cannot open"
    "--info empty.mod                | 1 | is damaged or not a module this player can take"
    "--info cut.mod                  | 1 | is damaged or not a module this player can take"
    "--info zeros.mod                | 1 | is damaged or not a module this player can take"
    "--info --bogus -dash.mod        | 2 | unknown option '--bogus'"
    "--info --seconds x -- -dash.mod | 2 | --seconds takes a number of seconds"
    "--info -dash.mod                | 2 | unknown option '-d'"
    "--info -- -dash.mod             | 0 |"
  )
  for entry in "${player_cases[@]}"; do
    IFS='|' read -r arguments status text <<<"$entry"
    arguments=$(trim "$arguments")
    status=$(trim "$status")
    text=$(trim "$text")
    # shellcheck disable=SC2086
    (cd "$dir" && timeout 60 "$player" $arguments >out 2>err)
    got=$?
    if [ "$got" != "$status" ] || { [ -n "$text" ] && ! grep -qF -- "$text" "$dir/err"; }; then
      fail "dravel-play $arguments" "status $got, expected $status with \"$text\": $(head -c 200 "$dir/err")"
    else
      echo "ok   dravel-play $arguments: status $status${text:+, \"$text\"}"
      passed=$((passed + 1))
    fi
  done

  # What the loader made of the show's module: JSON that jq takes, with all 31
  # slots, and the text naming every sample that holds sound.
  if command -v jq >/dev/null; then
    (cd "$dir" && "$player" --info --json -- -dash.mod >info.json && "$player" --info -- -dash.mod >info.txt)
    sounding=$(jq -r '.samples[] | select(.length > 0) | .name' "$dir/info.json" 2>&1)
    unnamed=""
    while IFS= read -r name; do
      grep -qF -- "$name" "$dir/info.txt" || unnamed+=" '$name'"
    done < <(jq -r .name "$dir/info.json"; echo "$sounding")
    if [ "$(jq '.samples | length' "$dir/info.json" 2>&1)" != 31 ] || [ -z "$sounding" ]; then
      fail "dravel-play --info --json" "not the 31 slots with sound in some: $(head -c 300 "$dir/info.json")"
    elif [ -n "$unnamed" ]; then
      fail "dravel-play --info" "does not name$unnamed: $(cat "$dir/info.txt")"
    else
      echo "ok   dravel-play --info names the song and the $(grep -c . <<<"$sounding") samples; --json parses"
      passed=$((passed + 1))
    fi
  fi

  # Live through ALSA: without a sound card one line of ours and nothing from the
  # sound library; with one, a tenth of a second of music and nothing at all.
  (cd "$dir" && SDL_AUDIODRIVER=alsa timeout 60 "$player" --seconds 0.1 -- -dash.mod >out 2>err)
  got=$?
  lines=$(grep -c . "$dir/err")
  if { [ "$got" = 1 ] && [ "$lines" = 1 ] && grep -q "^dravel-play: " "$dir/err"; } ||
     { [ "$got" = 0 ] && [ "$lines" = 0 ]; }; then
    echo "ok   dravel-play live: status $got, $lines line(s) on standard error"
    passed=$((passed + 1))
  else
    fail "dravel-play live" "status $got with $lines line(s) on standard error: $(head -c 300 "$dir/err")"
  fi
fi

# ---- Outputs under faults ----------------------------------------------------

ok() {
  echo "ok   $1"
  passed=$((passed + 1))
}
skip() {
  echo "skip $1"
  skipped=$((skipped + 1))
}
# The check of a case: ok NAME when the test command passes, else a failure saying why.
check() {
  local name=$1 why=$2
  shift 2
  if "$@"; then ok "$name"; else fail "$name" "$why"; fi
}
# whole_wav FILE: a WAV file whose header counts the bytes that follow it.
whole_wav() {
  local size riff data_size
  size=$(stat -c %s "$1" 2>/dev/null || echo 0)
  riff=$(od -An -tu4 -j4 -N4 "$1" 2>/dev/null | tr -d ' ')
  data_size=$(od -An -tu4 -j40 -N4 "$1" 2>/dev/null | tr -d ' ')
  ((size > 44)) && [ "$riff" = $((size - 8)) ] && [ "$data_size" = $((size - 44)) ]
}
# no_parts DIR: nothing of a run's own left in DIR (its parts are hidden files).
no_parts() { [ -z "$(ls -A "$1" | grep '^\.')" ]; }
headless=("$dravel" --headless --data "$data")

out=$work/outputs
mkdir -p "$out"
cd "$out" || exit 1
short=(--seconds 2)

if [ -n "$player" ]; then
  # A device node of the test's own, with the null device's numbers.
  if mknod node c 1 3 2>/dev/null; then
    "$player" "${short[@]}" -o node "$data/Dravel.005" 2>err
    status=$?
    check "dravel-play -o a device node" "status $status, $(stat -c %F node): $(cat err)" \
      test "$status" = 0 -a -c node
    rm -f node
  else
    skip "dravel-play -o a device node: mknod needs root"
  fi

  mkfifo fifo
  cat fifo >from_fifo.wav &
  reader=$!
  "$player" "${short[@]}" -o fifo "$data/Dravel.005" 2>err
  status=$?
  wait "$reader"
  check "dravel-play -o a FIFO" "status $status, $(stat -c %F fifo), $(stat -c %s from_fifo.wav) bytes: $(cat err)" \
    test "$status" = 0 -a -p fifo -a "$(stat -c %s from_fifo.wav)" -gt 96000
  rm -f fifo from_fifo.wav

  echo "an older file" >target.wav
  ln -s target.wav link.wav
  "$player" "${short[@]}" -o link.wav "$data/Dravel.005" 2>err
  status=$?
  check "dravel-play -o a symbolic link" "status $status, $(stat -c %F link.wav), target $(stat -c %s target.wav) bytes" \
    eval '[ "$status" = 0 ] && [ -L link.wav ] && whole_wav target.wav'
  rm -f target.wav link.wav

  if command -v sox >/dev/null; then
    stats=$("$player" "${short[@]}" -o - "$data/Dravel.005" 2>err | sox -t wav - -n stat 2>&1)
    check "dravel-play -o - | sox" "sox says: $stats; $(cat err)" \
      eval 'grep -q "^Length (seconds): *2.000000" <<<"$stats" && ! grep -qi "warn\|fail" <<<"$stats"'
  else
    skip "dravel-play -o - | sox: no sox"
  fi

  # Closed standard output: --info's text goes nowhere, and not into the WAV.
  "$player" --info "${short[@]}" -o info.wav "$data/Dravel.005" >&- 2>err
  status=$?
  check "dravel-play with standard output closed" "status $status, $(grep -c song_length info.wav) lines of text in the WAV" \
    eval '[ "$status" = 0 ] && ! grep -q song_length info.wav && whole_wav info.wav'
  rm -f info.wav

  # Stopped, it finishes a whole WAV.
  "$player" --seconds 3000 -o stopped.wav "$data/Dravel.005" 2>err &
  pid=$!
  sleep 0.5
  kill -TERM "$pid"
  wait "$pid"
  status=$?
  check "dravel-play stopped by SIGTERM" "status $status: $(cat err)" \
    eval '[ "$status" = 143 ] && whole_wav stopped.wav && no_parts .'
  rm -f stopped.wav
fi

# The show's sound on standard output, its text on standard error.
if command -v sox >/dev/null; then
  stats=$("${headless[@]}" --keys 36 --esc-at 300 --wav - </dev/null 2>err | sox -t wav - -n stat 2>&1)
  check "dravel --wav - | sox" "sox says: $stats; $(tail -c 200 err)" \
    eval 'grep -q "^Length (seconds): *4.26" <<<"$stats" && ! grep -qi "warn\|fail" <<<"$stats" &&
          grep -q "Select Sound Device" err'
else
  skip "dravel --wav - | sox: no sox"
fi

# Two runs of different lengths writing the same files at once: both end well,
# and each file is one run's whole.
"${headless[@]}" --keys 36 --esc-at 2000 --trace same.json --wav same.wav </dev/null >/dev/null 2>err1 &
first=$!
"${headless[@]}" --keys 36 --esc-at 1500 --trace same.json --wav same.wav </dev/null >/dev/null 2>err2
second_status=$?
wait "$first"
first_status=$?
valid=yes
if command -v jq >/dev/null; then jq -e '.traceEvents | length > 0' same.json >/dev/null 2>&1 || valid=no; fi
check "two runs writing one trace at once" "statuses $first_status and $second_status, JSON $valid" \
  eval '[ "$first_status" = 0 ] && [ "$second_status" = 0 ] && [ "$valid" = yes ] && whole_wav same.wav && no_parts .'
rm -f same.json same.wav

# Closed standard output: the dialogue's text goes nowhere, not into a file.
"${headless[@]}" --keys 36 --esc-at 300 --trace closed.json --wav closed.wav </dev/null >&- 2>err
status=$?
check "standard output closed" "status $status, $(cat closed.wav closed.json 2>/dev/null | grep -c "Sound Device") lines of text in the files" \
  eval '[ "$status" = 0 ] && ! grep -q "Sound Device" closed.wav closed.json && whole_wav closed.wav'
rm -f closed.json closed.wav

# Closed standard input reads as ended: status 66, and no file of the run's.
"${headless[@]}" --wav input.wav <&- >input.out 2>err
status=$?
check "standard input closed" "status $status: $(cat err)" \
  eval '[ "$status" = 66 ] && [ ! -e input.wav ] && grep -q "Select Sound Device" input.out && no_parts .'

# A failed run replaces nothing: status 3 without Dravel.005, the files already
# there byte for byte as they were, and none of the run's own left.
mkdir -p no005
cp "$data"/Dravel.00[234] no005/
for name in old.wav old.json old.png; do echo "an older $name" >"$name"; done
cp old.wav old.wav.before
"$dravel" --headless --data no005 --keys 36 --wav old.wav --trace old.json --snap 0:old.png </dev/null >/dev/null 2>err
status=$?
check "no Dravel.005 over files already there" "status $status, $(cmp old.wav old.wav.before 2>&1): $(cat err)" \
  eval '[ "$status" = 3 ] && cmp -s old.wav old.wav.before && grep -qx "an older old.json" old.json &&
        grep -qx "an older old.png" old.png && no_parts .'

# A frame asked for and never reached is a failure too.
"${headless[@]}" --keys 36 --esc-at 100 --snap 99999:late.png --wav old.wav </dev/null >/dev/null 2>err
status=$?
check "a --snap frame never reached" "status $status: $(cat err)" \
  eval '[ "$status" = 1 ] && grep -q "frame 99999 never came: late.png not written" err && [ ! -e late.png ] &&
        cmp -s old.wav old.wav.before && no_parts .'

# One failure, one line, with the system's reason.
"${headless[@]}" --keys 36 --snap 700:/nonexistent/t.png </dev/null >/dev/null 2>err
status=$?
check "a --snap file that cannot be made" "status $status: $(cat err)" \
  eval '[ "$status" = 1 ] && [ "$(grep -c "/nonexistent/t.png" err)" = 1 ] &&
        grep -q "cannot create /nonexistent/t.png: No such file or directory" err'
rm -f old.* err*

# Past its bound, a headless run stops with its own status, saying where, and
# finishes its files.
"${headless[@]}" --keys 36 --max-seconds 5 --wav bound.wav </dev/null >/dev/null 2>err
status=$?
check "a headless run past --max-seconds" "status $status: $(cat err)" \
  eval '[ "$status" = 124 ] && grep -q "stopped at frame 350 in the title scene" err && whole_wav bound.wav'
rm -f bound.wav

# The X server ended under a running window, on a pseudo-terminal: the terminal's
# settings come back, and the run ends with status 1 and says why.
window_problem=$(env -u DISPLAY -u WAYLAND_DISPLAY "$dravel" --keys 36 --data "$data" </dev/null 2>&1)
if ! command -v Xvfb >/dev/null || ! ((have_script)); then
  skip "the X server ended under the window: no Xvfb or no script(1)"
elif grep -q "built without the window" <<<"$window_problem"; then
  skip "the X server ended under the window: built without the window"
else
  x=$out/x
  mkdir -p "$x"
  # Xvfb picks a free display and writes its number.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$x/display" >"$x/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -s "$x/display" ] && break
    sleep 0.1
  done
  command="stty -a > $x/before; SDL_AUDIODRIVER=dummy DISPLAY=:$(head -n 1 "$x/display") $(printf '%q ' "$dravel" --keys 36 --data "$data" --wav "$x/x.wav") 2> $x/err; echo \$? > $x/status; stty -a > $x/after"
  (cd "$x" && timeout 60 script -qec "$command" "$x/typescript" </dev/null >/dev/null 2>&1) &
  run=$!
  sleep 2
  kill "$xvfb"
  wait "$run"
  status=$(cat "$x/status" 2>/dev/null)
  settings=changed
  cmp -s "$x/before" "$x/after" && settings=kept
  screen="not left"
  tr -d '\n' <"$x/typescript" | grep -q $'\e\\[?1049h.*\e\\[?1049l' && screen=left
  check "the X server ended under the window" \
    "status $status, settings $settings, alternate screen $screen: $(cat "$x/err" 2>/dev/null)" \
    eval '[ "$status" = 1 ] && grep -qx "dravel: the display went away" "$x/err" && [ "$settings" = kept ] &&
          [ "$screen" = left ] && [ ! -e "$x/x.wav" ] && no_parts "$x"'
fi
cd "$work" || exit 1

echo "faults: $passed passed, $failures failed, $skipped skipped"
((failures == 0))
