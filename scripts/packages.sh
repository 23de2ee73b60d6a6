# Debian packages for the scripts, sourced by each: what is installed, and the
# install of what is missing (apt-get as root, else through sudo; without either,
# the line to run as root). Another package manager at work holds apt's locks: the
# install waits for them rather than failing.

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

packages_updated=false
lock_wait_seconds=900

# apt-get update, again while another process holds the package lists' lock (apt
# waits for the packages' own lock by itself, but not for that one).
update_package_lists() {
  local waited=0 output
  until output=$("$@" apt-get update -qq 2>&1); do
    if ! grep -q "Could not get lock" <<<"$output" || ((waited >= lock_wait_seconds)); then
      echo "$output" >&2
      return 1
    fi
    ((waited == 0)) && echo "Waiting for another package manager to finish…"
    sleep 5
    waited=$((waited + 5))
  done
  [ -z "$output" ] || echo "$output"
}

# install_missing PACKAGE...: installs those not yet installed; false, having said
# what to run, when it cannot.
install_missing() {
  local missing=() sudo=() package
  for package in "$@"; do installed "$package" || missing+=("$package"); done
  ((${#missing[@]} > 0)) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "scripts/$(basename "$0"): packages missing; as root, run: apt-get install ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  if ! $packages_updated; then
    update_package_lists "${sudo[@]}" || return 1
    packages_updated=true
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes apt-get install -y -qq \
    -o DPkg::Lock::Timeout=$lock_wait_seconds "${missing[@]}" >/dev/null
}
