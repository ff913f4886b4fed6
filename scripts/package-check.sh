#!/usr/bin/env bash
# Installs the tarvo package into a clean Debian 12 root (made with debootstrap when the
# folder is empty) and starts it there as an ordinary user under a private X display:
# the first start must offer to create a data file. Needs root; the mirror must be
# reachable. Prints where its screenshot is.
#   scripts/package-check.sh [ROOT]   (default /var/tmp/tarvo-root)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-/var/tmp/tarvo-root}
deb=$(ls build-package/tarvo_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no package: run scripts/package.sh first" >&2; exit 1; }
apt-get install -y -qq debootstrap xvfb xdotool imagemagick >/dev/null
[ -x "$root/bin/bash" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
cp /etc/resolv.conf "$root/etc/"
mkdir -p "$root/tmp/.X11-unix"
for m in proc dev tmp/.X11-unix; do
  mountpoint -q "$root/$m" || mount --bind "/$m" "$root/$m"
done
cleanup() {
  chroot "$root" pkill -u ana tarvo 2>/dev/null || true
  kill "${xpid:-}" 2>/dev/null || true
  for m in tmp/.X11-unix dev proc; do umount "$root/$m" 2>/dev/null || true; done
}
trap cleanup EXIT
cp "$deb" "$root/tmp/"
chroot "$root" bash -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb") >/dev/null"
chroot "$root" bash -c "id ana >/dev/null 2>&1 || useradd -m ana; rm -rf /home/ana/.local/share/Tarvo"
for d in $(seq 150 190); do [ -e /tmp/.X$d-lock ] || { disp=$d; break; }; done
Xvfb ":$disp" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 & xpid=$!
sleep 1
chroot "$root" su - ana -c "DISPLAY=:$disp tarvo >/tmp/tarvo-check.log 2>&1 &"
for _ in $(seq 30); do
  if DISPLAY=:$disp xdotool search --name "Mensagem de Sistema" >/dev/null 2>&1; then
    DISPLAY=:$disp import -window root /tmp/tarvo-package-check.png
    echo "installed tarvo asks to create a data file: /tmp/tarvo-package-check.png"
    exit 0
  fi
  sleep 1
done
echo "installed tarvo did not show its first-start question" >&2
cat "$root/tmp/tarvo-check.log" >&2
exit 1
