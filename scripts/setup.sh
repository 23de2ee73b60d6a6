#!/usr/bin/env bash
# Installs what a build needs (Debian packages), then configures and builds build/
# on one line of progress (the compiler's messages appear in full if it fails):
#   scripts/setup.sh show   the programs and their data: a compiler, CMake and the
#                           libraries the programs link
#   scripts/setup.sh test   also the tests and the benchmarks, and the tools they run
# The optimised build (RelWithDebInfo or Release, with GCC) is profile-guided:
# scripts/profile.sh first builds the programs instrumented in BUILD_DIR-profile/
# and plays the show and the song with them; PROFILE=off builds without.
# Safe to run again: it only installs what is missing. Without root or sudo it says
# what to install and stops. BUILD_DIR, BUILD_TYPE, CMAKE_ARGS and JOBS change the
# build directory, the build type, the configuration and the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."

show_packages=(g++ cmake make pkg-config libpng-dev libsdl2-dev libsamplerate0-dev libimgui-dev)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev  # the tests and the benchmarks
  clang                                       # the fuzz build, with its runtime below
  clang-format                                # the format check
  ffmpeg xvfb xauth xdotool tmux xmp jq       # recordings, the window and its inspector, the terminal,
                                              # the module, the trace
  x11-xserver-utils                           # xrdb: a desktop's Xft.dpi for the inspector's test
  dpkg-dev file groff-base desktop-file-utils lintian # the package test
  sox hyperfine time bc valgrind              # bench/run.sh, bench/instructions.sh
)
case ${1:-} in
  show) packages=("${show_packages[@]}") options=(-DDRAVEL_TESTS=OFF -DDRAVEL_BENCH=OFF) ;;
  test) packages=("${show_packages[@]}" "${test_packages[@]}") options=(-DDRAVEL_TESTS=ON -DDRAVEL_BENCH=ON) ;;
  *)
    echo "usage: scripts/setup.sh show|test" >&2
    exit 2
    ;;
esac
mode=$1
build_dir=${BUILD_DIR:-build}
build_dir=${build_dir%/}
jobs=${JOBS:-$(nproc)}

source scripts/packages.sh

# The sanitizer and fuzzer runtime of the system's clang, where the release packages
# it apart from clang (libclang-rt-N-dev); elsewhere clang brings it itself.
clang_runtime() {
  local version
  version=$(clang -dumpversion 2>/dev/null) ||
    version=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9]*\)$/\1/p' | head -n 1)
  version=${version%%.*}
  [ -n "$version" ] && apt-cache show "libclang-rt-$version-dev" >/dev/null 2>&1 && echo "libclang-rt-$version-dev"
}

if ! command -v dpkg-query >/dev/null; then
  echo "scripts/setup.sh: not a Debian system; installing nothing (the Debian packages: ${packages[*]})"
else
  runtime=""
  [ "$mode" = show ] || runtime=$(clang_runtime) || true
  install_missing "${packages[@]}" $runtime || exit 1
  # A clang installed just now tells its runtime only now.
  if [ "$mode" = test ] && [ -z "$runtime" ]; then
    runtime=$(clang_runtime) || true
    install_missing $runtime || exit 1
  fi
fi

# One line of progress: rewritten in place on a terminal, written once elsewhere.
title="Building Dravel in $build_dir/"
log=$build_dir/build.log
mkdir -p "$build_dir"
stage() {
  if [ -t 1 ]; then printf '\r\033[K%s: %s' "$title" "$1"; elif [ "$1" = profiling ]; then printf 'profiling ... '; fi
}
[ -t 1 ] || printf '%s ... ' "$title"
# run COMMAND...: its output into the log, which is shown if it fails
run() {
  "$@" >"$log" 2>&1 && return
  echo
  cat "$log"
  exit 1
}

# The profile, where the build can use one: an optimised build by GCC, with no
# compiler named in CMAKE_ARGS.
build_type=${BUILD_TYPE:-RelWithDebInfo}
profile_options=(-DDRAVEL_PROFILE= -DDRAVEL_PROFILE_DIR=)
if [[ ${PROFILE:-on} != off && $build_type =~ ^(RelWithDebInfo|Release)$ && ${CMAKE_ARGS:-} != *CMAKE_CXX_COMPILER* ]] &&
  "${CXX:-c++}" -v 2>&1 | grep -q '^gcc version'; then
  stage profiling
  profile_dir=$(realpath -m "$build_dir-profile")/profile
  BUILD_TYPE=$build_type JOBS=$jobs run scripts/profile.sh "$build_dir-profile" "$profile_dir"
  profile_options=(-DDRAVEL_PROFILE=use -DDRAVEL_PROFILE_DIR="$profile_dir")
fi

stage configuring
run cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "${options[@]}" "${profile_options[@]}" ${CMAKE_ARGS:-}
shown=0
if ! cmake --build "$build_dir" -j "$jobs" 2>&1 | tee "$log" | while IFS= read -r line; do
  if [[ -t 1 && $line =~ ^\[\ *([0-9]+)%\] ]] && ((BASH_REMATCH[1] > shown)); then
    shown=${BASH_REMATCH[1]}
    printf '\r\033[K%s: %d%%' "$title" "$shown"
  fi
done; then
  echo
  grep -v '^\[ *[0-9]*%\]' "$log"
  exit 1
fi
if [ -t 1 ]; then printf '\r\033[K%s: done\n' "$title"; else echo done; fi
