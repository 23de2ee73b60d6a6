#!/usr/bin/env bash
# The show and the module player in a web page, built with Debian's emscripten into
# build-web/page:
#   scripts/web.sh          builds the page
#   scripts/web.sh serve    builds it and serves it on http://127.0.0.1:8080/ (PORT=...)
#   scripts/web.sh test     builds it and tests it in headless Chromium and Firefox ESR
#                           (with a sound server of the test's own) against the native
#                           programs of NATIVE_BUILD=DIR, or of a native build of its
#                           own; exit status 77 when Chromium cannot be installed
#   scripts/web.sh speed    builds it and times its unpaced show in Chromium and Firefox
#                           against the native program's with its sound and without,
#                           and a link and a seek to frame 11000, by turns (ROUNDS=5;
#                           the native program is build/dravel, as scripts/show.sh
#                           builds it, where it is; BASELINE_PAGE=DIR, another build's
#                           page folder, is timed by turns with it)
#   scripts/web.sh lighthouse  builds it and audits it with Lighthouse in headless
#                           Chromium, as a phone and as a laptop: the four scores and
#                           the layout shift (which fails it from 0.1), the reports in
#                           build-web/lighthouse/
# Installs what is missing (Debian packages, and the npm packages as locked in
# tests/web and tests/web/lighthouse); without root or sudo it says what to install
# and stops. The data files, the screen font and the icon come from a native build in
# build-web/native; the console font is taken from Debian's console-setup-linux
# package, unpacked, not installed. The test leaves its screenshots in
# build-web/screenshots/BROWSER/. JOBS sets the parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
action=${1:-build}
case $action in
  build | serve | test | speed | lighthouse) ;;
  *)
    echo "usage: scripts/web.sh [build|serve|test|speed|lighthouse]" >&2
    exit 2
    ;;
esac
jobs=${JOBS:-$(nproc)}
out=build-web
console_font=FullGreek-VGA16.psf.gz # a VGA font that has nearly all of code page 437

source scripts/packages.sh

build_page() {
  install_missing emscripten g++ cmake make pkg-config libpng-dev libsamplerate0-dev brotli || exit 1

  # Natively: the data files, the font tool and the icon.
  cmake -S . -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DDRAVEL_TESTS=OFF -DDRAVEL_WINDOW=OFF >/dev/null
  cmake --build "$out/native" --target dravel_data dravel_make_screen_font dravel_desktop_files -j "$jobs" >/dev/null

  if [ ! -f "$out/font/screen_font" ]; then
    mkdir -p "$out/font"
    # (apt's note that root downloads without its sandbox user is no news here)
    (cd "$out/font" && apt-get download -qq console-setup-linux 2> >(grep -v unsandboxed >&2))
    dpkg-deb -x "$out"/font/console-setup-linux_*.deb "$out/font/package"
    gzip -dc "$out/font/package/usr/share/consolefonts/$console_font" >"$out/font/console.psf"
    "$out/native/src/host/web/dravel_make_screen_font" "$out/font/console.psf" \
      "$out/native/data/Dravel.004" "$out/font/screen_font"
  fi

  # The program for browsers without stack switching first, then the one for those
  # with it, whose build puts the page together.
  for stops in asyncify jspi; do
    emcmake cmake -S . -B "$out/wasm-$stops" -DCMAKE_BUILD_TYPE=Release -DDRAVEL_TESTS=OFF \
      -DDRAVEL_PAGE_STOPS=$stops -DDRAVEL_WEB_DATA="$PWD/$out/native/data" \
      -DDRAVEL_WEB_FONT="$PWD/$out/font/screen_font" -DDRAVEL_WEB_ICON="$PWD/$out/native/packaging/dravel.png" \
      -DDRAVEL_PAGE_DIR="$PWD/$out/page" >/dev/null 2> >(grep -v "^configure: " >&2)
    cmake --build "$out/wasm-$stops" -j "$jobs" >/dev/null
  done
  echo "The page is in $out/page/"
}

case $action in
  build) build_page ;;
  serve)
    build_page
    exec node src/host/web/serve.mjs "$out/page" "${PORT:-8080}"
    ;;
  lighthouse)
    build_page
    install_missing chromium || exit 77
    command -v npm >/dev/null || install_missing npm || exit 1
    (cd tests/web/lighthouse && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    exec node tests/web/lighthouse/page_lighthouse.mjs "$out/page" "$out/lighthouse"
    ;;
  test | speed)
    build_page
    install_missing chromium || exit 77
    install_missing firefox-esr pulseaudio pulseaudio-utils || exit 1
    command -v npm >/dev/null || install_missing npm || exit 1
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
    # The native programs to compare the page with: those of NATIVE_BUILD (the
    # build whose test this is), else the page's own native build's.
    native_build=${NATIVE_BUILD:-$out/native}
    [ -n "${NATIVE_BUILD:-}" ] || cmake --build "$out/native" --target dravel dravel-play -j "$jobs" >/dev/null
    if [ "$action" = speed ]; then
      native=build/dravel
      [ -x "$native" ] || { native=$out/native/dravel; echo "(no build/dravel: against $native, built without a profile)"; }
      exec node tests/web/page_speed.mjs "$native" "$out/native/data" "$out/page" "${ROUNDS:-5}" ${BASELINE_PAGE:+"$BASELINE_PAGE"}
    fi
    node --test tests/web/serve_test.mjs # the server alone
    status=0
    for browser in chromium firefox; do
      echo "== The page in $browser"
      node tests/web/page_test.mjs "$browser" "$native_build/dravel" "$out/native/data" "$out/page" \
        "$out/screenshots/$browser" || status=1
    done
    exit $status
    ;;
esac
