#!/usr/bin/env bash
# The Debian package as the README makes it (scripts/package.sh, here without the
# profile), for /usr as Debian installs it: it holds the programs, the window's
# module, the data, the desktop entry with a square icon, the manual pages, the
# copyright and the changelog; it depends on the package of every library the
# programs and the module link;
# lintian finds no error in it; the desktop entry is valid; the manual pages
# render without warnings and describe every option each program's --help lists;
# and the packaged dravel, unpacked anywhere, finds its data and plays the show,
# and both programs find the window's module.
# Where it can (as root, with debootstrap, and FRESH_DEBIAN naming a folder for
# scripts/fresh-debian.sh), it also installs the package with apt-get in a fresh
# Debian 12 root and plays the show from / there.
#
#   package_test.sh
set -uo pipefail

source_dir=$(realpath "$(dirname "$0")/..")
prefix=usr
source "$source_dir/tests/script_checks.sh"
skip_without cmake dpkg-deb dpkg-shlibdeps file groff desktop-file-validate lintian objdump ldd

if ! BUILD_DIR=$work/build-deb PROFILE=off JOBS=${JOBS:-4} "$source_dir/scripts/package.sh" >"$work/package.log" 2>&1; then
  cat "$work/package.log"
  echo "FAIL scripts/package.sh"
  exit 1
fi
deb=$(echo "$work"/build-deb/dravel_*.deb)
[ -f "$deb" ] || { echo "FAIL no dravel_*.deb in: $(ls "$work/build-deb")"; exit 1; }
dpkg-deb -x "$deb" "$work/root"
root=$work/root/$prefix

module=$(cd "$root" && echo lib/*/dravel/dravel-window.so)
for file in bin/dravel bin/dravel-play "$module" share/dravel/Dravel.002 share/dravel/Dravel.003 share/dravel/Dravel.004 \
  share/dravel/Dravel.005 share/applications/dravel.desktop share/icons/hicolor/256x256/apps/dravel.png \
  share/man/man6/dravel.6.gz share/man/man1/dravel-play.1.gz share/doc/dravel/copyright \
  share/doc/dravel/changelog.gz; do
  [ -f "$root/$file" ] || fail "not in the package: /$prefix/$file"
done

# Each library a program links, by the package that holds it here.
depends=$(dpkg-deb -f "$deb" Depends)
depended_on=$(sed -E 's/ *\([^)]*\)//g; s/ *[,|] */\n/g' <<<"$depends")
for program in "$root/bin/dravel" "$root/bin/dravel-play" "$root/$module"; do
  for library in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    path=$(ldd "$program" | awk -v library="$library" '$1 == library { print $3 }')
    path=${path#/usr}
    package=$( (dpkg -S "$path" || dpkg -S "/usr$path") 2>/dev/null | head -n 1 | cut -d: -f1)
    if [ -z "$package" ]; then
      fail "$(basename "$program") links $library, which no package here holds"
    elif ! grep -qxF "$package" <<<"$depended_on"; then
      fail "Depends lacks $package, for $library: $depends"
    fi
  done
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
# The window's module, found from the unpacked programs: a window without a
# display, and live sound through SDL's silent driver.
message=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/dravel" --keys 36 </dev/null 2>&1)
[ "$message" = "dravel: no display: set DISPLAY or use --headless" ] ||
  fail "packaged dravel without a display: $message"
(cd / && SDL_AUDIODRIVER=dummy "$root/bin/dravel-play" --seconds 0.1 "$root/share/dravel/Dravel.005" \
  </dev/null >"$work/play.out" 2>&1) || fail "packaged dravel-play, live: $(tail -3 "$work/play.out")"

# In a fresh root, where this machine can make one: apt-get brings the
# dependencies, and the installed dravel plays from /.
if [ -n "${FRESH_DEBIAN:-}" ] && [ "$(id -u)" -eq 0 ] && command -v debootstrap >/dev/null; then
  if COPY_IN=$deb "$source_dir/scripts/fresh-debian.sh" "$FRESH_DEBIAN" bash -c "apt-get update -qq &&
      apt-get install -y -qq /root/$(basename "$deb") >/dev/null && cd / && dravel --headless --keys 36" \
    </dev/null >"$work/fresh.log" 2>&1; then
    echo "ok   installed in a fresh Debian root: $(tail -n 1 "$work/fresh.log")"
  else
    fail "in a fresh Debian root: $(tail -n 5 "$work/fresh.log")"
  fi
fi

finish "package $(basename "$deb")"
