# Debian packages for the scripts, sourced by each: what is installed, and the
# install of what is missing (apt-get as root, else through sudo; without either,
# the line to run as root).

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

packages_updated=false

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
    "${sudo[@]}" apt-get update -qq
    packages_updated=true
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes apt-get install -y -qq "${missing[@]}" >/dev/null
}
