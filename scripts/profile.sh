#!/usr/bin/env bash
# The profile of a profile-guided build (GCC): builds dravel and dravel-play
# instrumented in BUILD_DIR (no window, tests or benchmarks), then plays the show
# headless on the Sound Blaster, the parallel port and the speaker, and the song
# through each into a WAV file; the programs write their profile into PROFILE_DIR
# as they exit. The runs are in virtual time, so the profile is the same every
# time; they are made again only when a program was rebuilt.
#
#   scripts/profile.sh BUILD_DIR PROFILE_DIR
# BUILD_TYPE and JOBS as for scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
(($# == 2)) || { echo "usage: scripts/profile.sh BUILD_DIR PROFILE_DIR" >&2; exit 2; }
build=$1
profile=$(realpath -m "$2")
jobs=${JOBS:-$(nproc)}

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DDRAVEL_PROFILE=generate \
  -DDRAVEL_PROFILE_DIR="$profile" -DDRAVEL_WINDOW=OFF -DDRAVEL_TESTS=OFF -DDRAVEL_BENCH=OFF
cmake --build "$build" -j "$jobs" --target dravel dravel-play dravel_data

stamp=$profile/taken
if [[ -f $stamp && $stamp -nt $build/dravel && $stamp -nt $build/dravel-play ]]; then
  echo "scripts/profile.sh: the profile in $profile is the programs' own"
  exit 0
fi
rm -rf "$profile"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for keys in 36 16 4; do  # Sound Blaster and parallel port at 25 kHz, the speaker
  "$build/dravel" --headless --keys "$keys" --data "$build/data" >/dev/null
done
"$build/dravel" --headless --keys 36 --data "$build/data" --wav "$work/show.wav" >/dev/null
for device in sb lpt1 speaker; do
  "$build/dravel-play" --device "$device" -o "$work/$device.wav" "$build/data/Dravel.005" >/dev/null
done
touch "$stamp"
echo "scripts/profile.sh: the profile is in $profile"
