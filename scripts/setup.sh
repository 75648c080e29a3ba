#!/usr/bin/env bash
# Installs the Debian packages that the benchmark and its tests need, where
# they are missing, and builds the SDL stacks of Debian's newer releases
# that the tests draw through, the libraries of the sides the system lacks
# and the builds of the sides that the tests draw (scripts/library.sh,
# reused from the cache).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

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
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  [ "$(id -u)" -ne 0 ] && as_root=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# Debian 13's SDL 1.2: sdl12-compat 1.2.68 over the system's SDL2, and the
# whole stack of the release after it, over sdl2-compat and SDL3.
start=$SECONDS
"$here/library.sh" sdl12-compat 1.2.68 >/dev/null
"$here/library.sh" --stack sdl12-compat=1.2.68 sdl2-compat=2.32.54 libsdl3=3.2.10 >/dev/null
# And an SDL2 game's over the same sdl2-compat and SDL3.
"$here/library.sh" --stack sdl2-compat=2.32.54 libsdl3=3.2.10 >/dev/null
# The SDL3 side, where the system has no SDL3 and SDL3_ttf of its own.
pkg-config --exists 'sdl3 >= 3.2' 'sdl3-ttf >= 3.2' ||
  "$here/library.sh" --over libsdl3=3.2.10 libsdl3-ttf 3.2.2 >/dev/null
# The raylib side, where the system has no raylib 6 over a GLFW of its own
# (the build takes its GLFW 3.4 with it).
pkg-config --exists 'raylib >= 6.0' 'glfw3 >= 3.4' ||
  "$here/library.sh" raylib 6.0 >/dev/null
# Debian 13's SFML, Allegro and SDL2 with SDL2_ttf, which the tests draw
# as builds of their sides: SFML 2.6's before the program is built, which
# builds the runner of its builds against it.
"$here/library.sh" libsfml 2.6.2 >/dev/null
"$here/library.sh" allegro5 5.2.10.1 >/dev/null
"$here/library.sh" --stack libsdl2-ttf=2.24.0 libsdl2=2.32.4 >/dev/null
[ $((SECONDS - start)) -lt 2 ] || echo "setup.sh: the library builds took $((SECONDS - start)) s" >&2
