#!/usr/bin/env bash
# The Debian package of a build, made for /usr as Debian installs it: it holds the
# programs, the data, the desktop entry with a square icon, the manual pages, the
# copyright and the changelog; it depends on the libraries the programs link;
# lintian finds no error in it; the desktop entry is valid; the manual pages
# render without warnings and describe every option each program's --help lists;
# and the packaged dravel, unpacked anywhere, finds its data and plays the show.
#
#   package_test.sh BUILD_DIR
set -uo pipefail

build=$(realpath "$1")
prefix=usr
source "$(dirname "$0")/../tests/script_checks.sh"
skip_without cpack dpkg-deb dpkg-shlibdeps groff desktop-file-validate lintian

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" -D CPACK_PACKAGING_INSTALL_PREFIX=/usr \
  >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  echo "FAIL cpack"
  exit 1
fi
deb=$(echo "$work"/out/dravel_*.deb)
[ -f "$deb" ] || { echo "FAIL no dravel_*.deb in: $(ls "$work/out")"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
root=$work/root/$prefix

for file in bin/dravel bin/dravel-play share/dravel/Dravel.002 share/dravel/Dravel.003 share/dravel/Dravel.004 \
  share/dravel/Dravel.005 share/applications/dravel.desktop share/icons/hicolor/256x256/apps/dravel.png \
  share/man/man6/dravel.6.gz share/man/man1/dravel-play.1.gz share/doc/dravel/copyright \
  share/doc/dravel/changelog.gz; do
  [ -f "$root/$file" ] || fail "not in the package: /$prefix/$file"
done

depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpng16 libsdl2 libsamplerate0; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Errors only: its warnings and notes are for a reader to weigh (it takes the
# demo's own "Choise" for a spelling error).
errors=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep '^E: ')
[ -z "$errors" ] || fail "lintian: $errors"
head -n 1 "$root/share/doc/dravel/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"

# The validator reports some errors with status 0.
report=$(desktop-file-validate "$root/share/applications/dravel.desktop" 2>&1)
[ -z "$report" ] || fail "desktop entry: $report"
# The PNG header: signature, then the IHDR's width and height.
size=$(od -An -tx1 -j16 -N8 "$root/share/icons/hicolor/256x256/apps/dravel.png" | tr -d ' \n')
[ "$size" = 0000010000000100 ] || fail "icon is not 256 x 256 (IHDR size $size)"

# Every option of the help text, as the page writes it (\-\-name).
check_page() {
  local page=$1 program=$2
  local warnings
  warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$(basename "$page"): groff warns: $warnings"
  for option in $("$program" --help | grep -oE '(^|[[:space:]])--?[a-z][a-z0-9-]*' | sort -u); do
    zgrep -qF -- "${option//-/\\-}" "$page" || fail "$(basename "$page") does not describe $option"
  done
}
check_page "$root/share/man/man6/dravel.6.gz" "$root/bin/dravel"
check_page "$root/share/man/man1/dravel-play.1.gz" "$root/bin/dravel-play"

(cd / && "$root/bin/dravel" --headless --keys 36 </dev/null >"$work/show.out" 2>&1)
status=$?
[ "$status" -eq 0 ] || fail "packaged dravel: status $status: $(tail -3 "$work/show.out")"

finish "package $(basename "$deb")"
