#!/usr/bin/env bash
# A developer's check of the set-up, not run by the tests: runs COMMAND as root in a
# fresh minimal Debian 12 root with this checkout's committed tree in /root/dravel,
# and reports the packages it installed and the time it took.
#   scripts/fresh-debian.sh DIR [COMMAND...]   (default: scripts/show.sh --headless --keys 36)
# JOBS and FUZZ_SECONDS pass through; COPY_IN names files copied into /root beside
# the tree (a package to install there, say). Needs root and debootstrap. The first run
# makes DIR/base.tar (a minbase root from MIRROR, default Debian's own); each run
# unpacks it anew into DIR/root, left for a look inside and replaced by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:?usage: scripts/fresh-debian.sh DIR [COMMAND...]}")
shift
(($#)) || set -- scripts/show.sh --headless --keys 36
root=$dir/root

if [ ! -f "$dir/base.tar" ]; then
  debootstrap --variant=minbase bookworm "$dir/base" "${MIRROR:-http://deb.debian.org/debian}" >/dev/null
  tar -C "$dir/base" -cf "$dir/base.tar" .
  rm -rf --one-file-system "$dir/base"
fi
rm -rf --one-file-system "$root"
mkdir -p "$root"
tar -C "$root" -xf "$dir/base.tar"
cp /etc/resolv.conf "$root/etc/"
# The host's own certificate authorities (those of a proxy that inspects TLS, say)
# are trusted inside too: ca-certificates, once installed, takes them from here.
if [ -d /usr/local/share/ca-certificates ]; then
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
mkdir -p "$root/root/dravel"
git archive HEAD | tar -C "$root/root/dravel" -x
for file in ${COPY_IN:-}; do cp "$file" "$root/root/"; done

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"  # the terminal tests open pseudo-terminals
trap 'umount "$root/dev/pts" "$root/dev" "$root/proc"' EXIT
count() { chroot "$root" dpkg-query -W | wc -l; }
before=$(count)
start=$(date +%s)
chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin TERM="${TERM:-dumb}" ${JOBS:+JOBS=$JOBS} \
  ${FUZZ_SECONDS:+FUZZ_SECONDS=$FUZZ_SECONDS} \
  bash -c 'cd /root/dravel && "$@"' bash "$@" </dev/null
echo "fresh-debian: $(($(count) - before)) packages installed, $(($(date +%s) - start)) s"
