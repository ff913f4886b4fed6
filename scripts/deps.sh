#!/usr/bin/env bash
# Installs the Debian packages Tarvo builds, runs and tests with, when missing.
set -euo pipefail
packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools
  libqt6sql6-sqlite libqt6sql6-psql libsqlite3-dev libpq-dev libgl-dev libx11-dev
  libssl-dev libcurl4-openssl-dev
  libxlsxwriter-dev libcsv-dev libzint-dev zbar-tools unzip
  postgresql python3-aiosmtpd poppler-utils
  fonts-urw-base35 fonts-dejavu-core
  openssl
  libbenchmark-dev zstd libzstd-dev zlib1g-dev sqlite3
  qt6-translations-l10n
)
if [ "${1:-}" = "--package" ]; then
  packages+=(lintian desktop-file-utils appstream dpkg-dev file)
fi
if [ "${1:-}" = "--test" ]; then
  packages+=(clang libclang-rt-14-dev xvfb xdotool openbox imagemagick desktop-file-utils appstream)
  packages+=(clang-format-14) # .ci/run checks the formatting
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
