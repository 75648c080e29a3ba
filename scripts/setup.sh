#!/usr/bin/env bash
# Installs the Debian packages that the benchmark and its tests need, where
# they are missing.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl1.2-dev libsdl-gfx1.2-dev libsdl-ttf2.0-dev libsfml-dev libx11-dev
  libsdl1.2-compat
  valgrind
  libgtest-dev xvfb xauth fonts-dejavu-core libcli11-dev libboost-dev libpng-dev nlohmann-json3-dev libgl-dev python3-matplotlib python3-scipy
  libsdl2-dev libsdl2-ttf-dev
  liballegro5-dev liballegro-image5-dev liballegro-ttf5-dev
  libsqlite3-dev libsqlitecpp-dev zlib1g-dev
  postgresql libpq-dev
  libjs-chart.js chromium chromium-driver python3-selenium
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}" >&2
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
