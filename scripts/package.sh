#!/usr/bin/env bash
# Builds the Debian package, build-deb/dravel_VERSION_ARCH.deb: installs what a
# package needs beyond the show's build (dpkg-shlibdeps, which finds the libraries
# the programs link and so the package's dependencies, and file, which CPack asks
# what each file is), then builds the programs for /usr as scripts/show.sh builds
# them (profile-guided; PROFILE=off builds without) and makes the package.
# Without root or sudo it says what to install and stops. BUILD_DIR, CMAKE_ARGS,
# JOBS and PROFILE pass through to scripts/setup.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

source scripts/packages.sh
if command -v dpkg-query >/dev/null; then
  install_missing dpkg-dev file || exit 1
fi

build_dir=${BUILD_DIR:-build-deb}
build_dir=${build_dir%/}
BUILD_DIR=$build_dir CMAKE_ARGS="-DCMAKE_INSTALL_PREFIX=/usr ${CMAKE_ARGS:-}" scripts/setup.sh show
log=$build_dir/package.log
if ! cmake --build "$build_dir" --target package >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\) generated\.$/The package: \1/p' "$log"
