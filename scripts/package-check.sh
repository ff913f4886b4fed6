#!/usr/bin/env bash
# Installs the tarvo package into a clean Debian 12 root (made with debootstrap when the
# folder is empty) and starts it there as an ordinary user under a private X display:
# the first start must offer to create a data file. Needs root; the mirror must be
# reachable. Prints where its screenshot is.
#   scripts/package-check.sh [ROOT]
# Without ROOT a fresh temporary root is made and removed afterwards; a ROOT given is kept
# (and reused when it already holds a system).
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(ls build-package/tarvo_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { echo "no package: run scripts/package.sh first" >&2; exit 1; }
own_root=""
if [ -n "${1:-}" ]; then
  root=$1
else
  root=$(mktemp -d /var/tmp/tarvo-root.XXXXXX)
  chmod 755 "$root" # it becomes the system's /, which every user must enter
  own_root=1
fi
# /proc is the host's: the program is ended by the process id it was started with, and only
# while that id is still the root's tarvo.
cleanup() {
  local pid
  pid=$(cat "$root/tmp/tarvo-check.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$(realpath "$root")" ] &&
     [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = tarvo ]; then
    kill "$pid" 2>/dev/null || true
  fi
  kill "${xpid:-}" 2>/dev/null || true
  local mounted=""
  for m in tmp/.X11-unix dev proc; do
    umount "$root/$m" 2>/dev/null || true
    mountpoint -q "$root/$m" && mounted=1
  done
  # Never removed while a host folder is still mounted inside it.
  if [ -n "$own_root" ] && [ -z "$mounted" ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT
apt-get install -y -qq debootstrap xvfb xdotool imagemagick >/dev/null
[ -x "$root/bin/bash" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
cp /etc/resolv.conf "$root/etc/"
mkdir -p "$root/tmp/.X11-unix"
for m in proc dev tmp/.X11-unix; do
  mountpoint -q "$root/$m" || mount --bind "/$m" "$root/$m"
done
cp "$deb" "$root/tmp/"
chroot "$root" bash -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb") >/dev/null"
chroot "$root" bash -c "id ana >/dev/null 2>&1 || useradd -m ana; rm -rf /home/ana/.local/share/Tarvo"
for d in $(seq 150 190); do [ -e /tmp/.X$d-lock ] || { disp=$d; break; }; done
Xvfb ":$disp" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 & xpid=$!
sleep 1
rm -f "$root/tmp/tarvo-check.pid"
chroot "$root" su - ana -c "DISPLAY=:$disp tarvo >/tmp/tarvo-check.log 2>&1 & echo \$! >/tmp/tarvo-check.pid"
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
