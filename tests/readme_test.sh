#!/usr/bin/env bash
# The README's examples, as a reader would paste them: every line of its code
# blocks that starts with build/ runs from a folder like the top one (its build/
# is this build), headless where it would open a window and into a file where it
# would play live, and must end with status 0. The README's screenshots must be
# the frames the show makes today (scripts/screenshots.sh makes them again).
#
#   readme_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail

source_dir=$(realpath "$1")
build=$(realpath "$2")
source "$(dirname "$0")/script_checks.sh"

top=$work/top
mkdir -p "$top"
ln -s "$build" "$top/build"

# The window's options have no meaning headless, where --seek is refused.
as_run_here() {
  local line=$1
  if [[ $line == build/dravel-play* ]]; then
    [[ $line == *" -o "* ]] || line="build/dravel-play -o live.wav ${line#build/dravel-play }"
  elif [[ $line == build/dravel\ * && $line != *--headless* ]]; then
    line=$(sed -E 's/ --seek [0-9]+//; s/ --(fullscreen|integer-scale)//' <<<"${line#build/dravel }")
    line="build/dravel --headless $line"
  fi
  printf '%s' "$line"
}

examples=0
while IFS= read -r line; do
  examples=$((examples + 1))
  command=$(as_run_here "$line")
  (cd "$top" && timeout 120 bash -c "$command" </dev/null >"$work/out" 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "'$line' (run as '$command'): status $status: $(tail -c 300 "$work/out")"
done < <(awk '/^```/ { block = !block; next } block && /^build\// { print }' "$source_dir/README.md")
((examples > 0)) || fail "no example found in the README"

DRAVEL=$build/dravel "$source_dir/scripts/screenshots.sh" "$top/docs" >/dev/null 2>&1 ||
  fail "scripts/screenshots.sh failed"
for picture in "$source_dir"/docs/screenshots/*.png; do
  cmp -s "$picture" "$top/docs/$(basename "$picture")" ||
    fail "docs/screenshots/$(basename "$picture") is not the show's frame any more: run scripts/screenshots.sh"
done

finish "README: $examples examples"
