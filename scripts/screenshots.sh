#!/usr/bin/env bash
# The README's pictures: a frame of each scene, saved by the show's own --snap from
# one headless run (320 x 400 scan lines; the README shows them at 4:3), and the
# inspector's Beam panel on the scroller and on the phone list's reveal, saved by
# --beam from the same run. Run after a build (scripts/show.sh);
# tests/readme_test.sh checks they are still the show's.
#   scripts/screenshots.sh [DIR]     (default docs/screenshots; DRAVEL=PROGRAM for
#                                     another build's dravel)
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../docs/screenshots}")
dravel=$(realpath "${DRAVEL:-$(dirname "$0")/../build/dravel}")
mkdir -p "$out"
"$dravel" --headless --keys 36 --esc-at 11001 --snap 70:"$out/title.png" --snap 3000:"$out/scroller.png" \
  --snap 10400:"$out/phone_list.png" --snap 11000:"$out/credits.png" \
  --beam 3000:"$out/beam_scroller.png" --beam 9900:"$out/beam_phone_list.png" </dev/null >/dev/null
