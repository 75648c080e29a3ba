#!/usr/bin/env bash
# Builds a library the benchmark can draw through from Debian's own source
# package, into a cache folder of the user's, and prints the folder that
# --sides NAME@FOLDER takes.
#
#   scripts/library.sh [--patch FILE] [--define ARG] [--over NAME=VERSION] NAME [VERSION]
#   scripts/library.sh [--patch FILE] [--define ARG] --stack NAME=VERSION NAME=VERSION ...
#   scripts/library.sh [--program FILE] --release CODENAME
#
# NAME is a source package of the table below (listed at the end of
# --help, with the side each serves and what it builds over; libsdl1.2 is
# classic SDL 1.2). VERSION is its upstream
# version (1.2.68); without one, the newest the archive serves. The sources
# come through apt from the mirror the machine's own apt sources name, with
# a source list of this script's own for Debian's releases (the machine's
# and the newer ones): the system's apt configuration is not touched. apt
# checks every file it fetches against the release's signed index, and
# dpkg-source unpacks them with Debian's patches applied. The build
# dependencies come from the machine's own release.
#
# A build lands in $XDG_CACHE_HOME/sdl-sfml-bench/libraries/NAME-VERSION
# (~/.cache/... where XDG_CACHE_HOME is unset; a relative one is refused),
# its libraries in the NAME folder inside it, and is reused once there,
# whole: one with a file gone or changed since it was made, or half made,
# is said so and built again in its place.
# --patch (applied to the unpacked sources) and --define (passed to the
# build system: -DSDL_ASSEMBLY=OFF, or --disable-assembly for classic SDL
# 1.2) make a build of their own, NAME-VERSION-CHECKSUM. A package that
# builds over another (raylib over glfw3, sdl2-compat over libsdl3: the
# list's last column) builds over a build of it from the cache,
# NAME-VERSION-over-BASE-VERSION: --over BASE=VERSION chooses it, the
# newest served by default.
#
# --stack makes one folder whose libraries find each other there, named
# after its top library: --stack sdl12-compat=1.2.68 sdl2-compat=2.32.54
# libsdl3=3.2.10 gives an SDL 1.2 over sdl2-compat over SDL3. --patch and
# --define customise its top library, and the stack's name carries their
# checksum; the libraries beneath are the releases.
#
# --release CODENAME (trixie, forky, sid) builds, for every side the
# program has (it asks the program, build/sdl-sfml-bench or --program
# FILE), the libraries that release ships for it, a folder for each way
# the side's library comes (SDL2 itself, sdl2-compat over SDL3), and
# prints the --sides list that sets each folder the program takes beside
# the side: scripts/run.sh --sides "$(scripts/library.sh --release
# trixie)". A package the release does not ship comes from the first
# release after it that does, said so; a folder the program does not take,
# or whose sources the archive lists but cannot serve, is said so in one
# line and passed over.
#
# Bad input (an unknown package, a version the archive does not serve, an
# archive out of reach, a build that fails, a cache folder that cannot be
# written) is one line
# naming the package or the folder and the cause, status 2, and nothing
# half-made left in the cache; a failed build's whole log stays in the
# cache's logs folder. Interrupted, it says so and exits 130 (143 for
# SIGTERM), leaving nothing half-made either. Calls at the same time share
# the cache: one reads the archive's indexes while the others wait, and of
# two that make the same build, the first in place is kept.
set -euo pipefail
# A build run inside $(...) stops at its first failure too.
shopt -s inherit_errexit
# Started with SIGINT ignored (a background job of a script's, or one of
# this script's own), a shell cannot trap it: the script starts again with
# it restored, so that Ctrl-C to its process group stops it.
if [ "$(trap -p INT)" = "trap -- '' SIGINT" ]; then exec env --default-signal=INT "$BASH" "$0" "$@"; fi

# The packages this script builds, one a line, the fields between bars:
#   its source package, and what it is in a line of this script's;
#   the side whose library it is (--sides SIDE@FOLDER), or - for one a side
#     draws through only beneath another's (GLFW beneath raylib);
#   the package it builds over (linked against that build, from the cache;
#     --over NAME=VERSION), or -;
#   the package it loads by name as it starts, which a stack's folder must
#     hold beneath it, or -;
#   its place in a stack, the top 1: each sits above the larger numbers;
#   its build system (cmake, or configure for classic SDL 1.2);
#   a command run in the sources first, as Debian's rules do (Allegro's
#     sources ship without the files its scripts make), or -;
#   what it needs to build beyond every build's tools, from the machine's
#     own release (Debian 12's packages build these releases' sources);
#   the build system's options, {over} the libraries' folder of the build
#     beneath it, from the build's own ($ORIGIN/../../BASE-VERSION/BASE), so
#     that a cache copied or moved serves its own.
# SDL 1.2 over sdl12-compat loads SDL2, sdl2-compat SDL3; the TTF libraries
# sit beside the SDL they build over; raylib links its GLFW, and finds it
# where it was built over it (its run path), so that a folder holding
# raylib alone serves. Classic SDL 1.2 is configured as Debian's rules do,
# bar the libcaca driver. SFML and Allegro are built without the parts no
# side draws through (sound, networking, video, dialogs), whose build
# dependencies would be most of theirs; Allegro's libraries land in its
# folder by the suffix it gives "lib".
readonly table='
sdl12-compat |sdl12-compat|sdl    |-      |libsdl2|1|cmake|-|libsdl2-dev|-DSDL12TESTS=OFF
libsdl2      |SDL2        |sdl2   |-      |-      |3|cmake|-||-DSDL_TESTS=OFF -DSDL_STATIC=OFF
sdl2-compat  |sdl2-compat |sdl2   |libsdl3|libsdl3|3|cmake|-||-DSDL2COMPAT_TESTS=OFF
libsdl3      |SDL3        |sdl3   |-      |-      |5|cmake|-||-DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_STATIC=OFF
libsdl3-ttf  |SDL3_ttf    |sdl3   |libsdl3|-      |4|cmake|-|libfreetype-dev libharfbuzz-dev|-DSDLTTF_SAMPLES=OFF -DSDLTTF_VENDORED=OFF
libsdl1.2    |SDL 1.2     |sdl    |-      |-      |1|configure|-|nasm|--disable-static --disable-rpath --enable-sdl-dlopen --disable-video-ggi --disable-video-svga --disable-video-aalib --disable-nas --disable-esd --disable-arts --disable-alsa-shared --disable-pulseaudio-shared --disable-x11-shared --enable-nasm
libsdl2-ttf  |SDL2_ttf    |sdl2   |libsdl2|-      |2|cmake|-|libfreetype-dev libharfbuzz-dev|-DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON
libsfml      |SFML        |sfml   |-      |-      |1|cmake|-|libstb-dev libvulkan-dev libudev-dev|-DSFML_BUILD_AUDIO=OFF -DSFML_BUILD_NETWORK=OFF -DSFML_BUILD_EXAMPLES=OFF -DSFML_BUILD_DOC=OFF -DSFML_BUILD_TEST_SUITE=OFF
allegro5     |Allegro 5   |allegro|-      |-      |1|cmake|misc/regenerate.sh|python3 indent libpng-dev libjpeg-dev libwebp-dev libfreetype-dev libglu1-mesa-dev libxxf86vm-dev libxinerama-dev libxpm-dev|-DLIB_SUFFIX=/../allegro5 -DWANT_DEMO=OFF -DWANT_EXAMPLES=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF -DWANT_AUDIO=OFF -DWANT_VIDEO=OFF -DWANT_PHYSFS=OFF -DWANT_NATIVE_DIALOG=OFF
raylib       |raylib      |raylib |glfw3  |-      |1|cmake|-|libxinerama-dev|-DBUILD_SHARED_LIBS=ON -DUSE_EXTERNAL_GLFW=ON -DBUILD_EXAMPLES=OFF -DOpenGL_GL_PREFERENCE=GLVND -DCMAKE_INSTALL_RPATH={over}
glfw3        |GLFW        |-      |-      |-      |2|cmake|-|libxinerama-dev|-DBUILD_SHARED_LIBS=ON -DGLFW_BUILD_WAYLAND=OFF -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
'

# The releases after the machine's whose sources this script reads, oldest
# first.
readonly newer_releases=(trixie forky sid)

# The table's columns, as field numbers.
readonly title_of=2 side_of=3 base_of=4 loads_of=5 level_of=6 system_of=7 prepare_of=8 needs_of=9 options_of=10

# The table's packages, one a line.
packages() {
  awk -F'|' 'NF { gsub(/ /, "", $1); print $1 }' <<<"$table"
}

# A field of the package's line in the table, by its column's number, its
# spaces at either end trimmed; - where it has none.
field() {
  local name=$1 column=$2
  awk -F'|' -v name="$name" -v column="$column" '
    { key = $1; gsub(/ /, "", key) }
    key == name { value = $column; gsub(/^ +| +$/, "", value); print value == "" ? "-" : value; exit }
  ' <<<"$table"
}

# The table's packages as --help lists them: each with its side and what
# it builds over.
packages_help() {
  local name
  printf '\n%-14s %-8s %s\n' package side "builds over"
  for name in $(packages); do
    printf '%-14s %-8s %s\n' "$name" "$(field "$name" $side_of)" "$(field "$name" $base_of)"
  done
}

# The package NAME builds over, empty for none.
over_of() {
  local over
  over=$(field "$1" $base_of)
  [ "$over" = - ] || echo "$over"
}

fail() {
  echo "library.sh: $*" >&2
  exit 2
}

note() {
  echo "library.sh: $*" >&2
}

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

check_known() {
  local name=$1 each
  for each in $(packages); do
    [ "$name" != "$each" ] || return 0
  done
  fail "$name: not a library this script builds (it builds: $(packages | paste -sd' '))"
}

# In a process of its own, a signal ends it at once, quietly (its work
# folder going with it): the first process alone says it was interrupted.
quiet_on_signals() {
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# The cache's root, as the XDG base directory rules have it: a relative
# XDG_CACHE_HOME is invalid there, and refused here rather than ignored, so
# that the build does not land where the program's own CMake does not look.
cache_root() {
  if [ -n "${XDG_CACHE_HOME:-}" ]; then
    [[ $XDG_CACHE_HOME == /* ]] || fail "XDG_CACHE_HOME=$XDG_CACHE_HOME is not an absolute path; give one, or unset it for ~/.cache"
    [[ $XDG_CACHE_HOME != *,* ]] || fail "XDG_CACHE_HOME=$XDG_CACHE_HOME holds a comma, which a --sides list cannot carry in a folder; give one without"
    echo "$XDG_CACHE_HOME/sdl-sfml-bench"
  elif [[ ${HOME:-} == /* ]]; then
    [[ $HOME != *,* ]] || fail "HOME=$HOME holds a comma, which a --sides list cannot carry in a folder; set XDG_CACHE_HOME to a folder without"
    echo "$HOME/.cache/sdl-sfml-bench"
  elif [ -n "${HOME:-}" ]; then
    fail "no folder for the cache: XDG_CACHE_HOME is unset and HOME=$HOME is not an absolute path"
  else
    fail "no folder for the cache: neither XDG_CACHE_HOME nor HOME is set"
  fi
}

# Makes a folder of the cache where it is missing; where it cannot be
# written, the nearest part of its path that exists says why.
writable_folder() {
  local folder=$1 existing=$1
  if mkdir -p "$folder" 2>/dev/null && [ -w "$folder" ] && [ -x "$folder" ]; then return; fi
  while [ ! -e "$existing" ]; do existing=$(dirname "$existing"); done
  [ -d "$existing" ] || fail "cannot make the cache folder $folder: $existing is not a folder"
  fail "cannot write the cache folder $folder: $existing is not writable by $(id -un)"
}

# Whether a folder of the cache is there, made whole before (folders are
# moved into place whole), and readable by this user: made by another with
# modes that keep this one out, it is refused as such.
in_cache() {
  local folder=$1
  [ -e "$folder" ] || return 1
  if [ ! -r "$folder" ] || [ ! -x "$folder" ]; then
    fail "$folder: unreadable by $(id -un) (its owner $(stat -c %U "$folder") made it mode $(stat -c %a "$folder"))"
  fi
}

# The part of a work folder's name that says which call made it: one whose
# call is no longer running (killed, so that it could not remove it) is
# cleared at the next call's start.
work_mark() {
  echo "pid$$"
}

# Removes the work folders of calls no longer running, holding the apt
# lock so that no call starts its own meanwhile under a recycled number.
clear_stale_work() {
  local work pid
  for work in "$libraries"/.*.pid*.* "$libraries"/stacks/.*.pid*.*; do
    [ -d "$work" ] || continue
    pid=${work##*.pid}
    pid=${pid%%.*}
    if [[ $pid =~ ^[0-9]+$ ]] && [ ! -d "/proc/$pid" ]; then rm -rf -- "$work"; fi
  done
}

# Moves a folder made in a work folder into place, whole, where it holds
# the libraries' folder. Another call making the same folder at the same
# time may have put its own there first: the one in place is whole and
# stays, and this one is dropped with the work folder.
put_in_place() {
  local made=$1 folder=$2 libraries_folder=$3
  mv --no-target-directory "$made" "$folder" 2>/dev/null && return
  [ -n "$(build_damage "$folder" "$libraries_folder")" ] || return 0
  # One damaged or half-made goes aside first, whole, and with it the
  # work folder it went to.
  local aside
  aside=$(mktemp -d "$(dirname "$folder")/.damaged.$(work_mark).XXXXXX")
  if ! { mv --no-target-directory "$folder" "$aside/folder" && mv --no-target-directory "$made" "$folder"; }; then
    fail "cannot move $made to $folder"
  fi
  rm -rf -- "$aside"
}

# The file, in a build's folder, of its files' checksums, made as it is
# installed: a reuse finds what was removed or cut short since.
readonly files_list=files.sha256

# The files first, then the links to them: a file cut short is named as
# itself rather than by a link read through.
list_files() {
  (cd "$1" && { find . -type f ! -name "$files_list" -print0 | sort -z; find . -type l -print0 | sort -z; } |
     xargs -0 sha256sum >"$files_list")
}

# What is wrong with a build's folder, empty for nothing: its libraries'
# folder missing (half made), or a file it listed gone or changed. One made
# before builds listed their files is taken as it is.
build_damage() {
  local folder=$1 libraries_folder=$2 failed
  if [ ! -d "$folder/$libraries_folder" ]; then
    echo "half made (no $libraries_folder folder in it)"
    return
  fi
  [ -f "$folder/$files_list" ] || return 0
  failed=$(cd "$folder" && sha256sum --check --quiet "$files_list" 2>/dev/null | head -n 1) || true
  case $failed in
    "") ;;
    *": FAILED open or read") echo "damaged (${failed%: FAILED open or read} is gone)" ;;
    *) echo "damaged (${failed%: FAILED} has changed)" ;;
  esac
}

# The archive's URI as the machine's own apt sources name it for its own
# release (deb822 .sources files, or one-line lists).
machine_archive() {
  local codename=$1
  awk -v release="$codename" '
    /^Types:/ { types = $0 } /^URIs:/ { uri = $2 } /^Suites:/ { suites = " " $0 " " }
    /^$/ { if (types ~ /deb/ && suites ~ " " release " " && uri != "") { print uri; exit } types = ""; suites = ""; uri = "" }
    END { if (types ~ /deb/ && suites ~ " " release " " && uri != "") print uri }
  ' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1 || true
  { grep -h -E "^deb(-src)? " /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    sed -E 's/\[[^]]*\] *//' | awk -v release="$codename" '$3 == release { print $2 }' | head -n 1
}

# Runs the command holding the cache's apt lock: one call at a time reads
# the archive's indexes, writes the source list or fetches, so that no call
# reads lists another is replacing.
with_apt_lock() {
  (
    quiet_on_signals
    flock 9
    "$@"
  ) 9>>"$apt_dir/lock"
}

# The source indexes of the machine's release and the newer ones, read
# again a day after the last update that succeeded (apt keeps the index
# files' own dates when it finds nothing new, so those cannot tell).
prepare_apt() {
  local codename uri
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  uri=$(machine_archive "$codename" | head -n 1)
  [ -n "$uri" ] || fail "no Debian archive for $codename in the machine's apt sources"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  {
    for suite in "$codename" "${newer_releases[@]}"; do
      echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main"
    done
  } | sort -u > "$apt_dir/sources.list.new"
  if cmp -s "$apt_dir/sources.list.new" "$apt_dir/sources.list" &&
     [ -n "$(find "$apt_dir/updated" -mmin -1440 2>/dev/null)" ] && [ -z "$(missing_index "$codename")" ]; then
    rm -f "$apt_dir/sources.list.new"
    return
  fi
  rm -f "$apt_dir/updated"
  mv "$apt_dir/sources.list.new" "$apt_dir/sources.list"
  apt-get -q "${apt_options[@]}" update >"$apt_dir/update.log" 2>&1 ||
    fail "cannot read the archive's source indexes: $(update_failure "$apt_dir/update.log") (see $apt_dir/update.log)"
  # apt only warns of an index it could not fetch, and exits 0: the indexes
  # are fresh where it fetched every one, and usable where each is there.
  local missing cause
  missing=$(missing_index "$codename")
  cause=$(update_failure "$apt_dir/update.log")
  [ -z "$missing" ] || fail "cannot read the archive's source indexes: ${cause:-none for $missing} (see $apt_dir/update.log)"
  if [ -n "$cause" ]; then
    note "cannot read the archive's source indexes again: $cause; using those read before (see $apt_dir/update.log)"
    return
  fi
  touch "$apt_dir/updated"
}

# The first of the machine's release and the newer ones whose source index
# is not in the cache; empty where each is.
missing_index() {
  local suite
  for suite in "$1" "${newer_releases[@]}"; do
    compgen -G "$apt_dir/lists/*_dists_${suite}_main_source_Sources*" >/dev/null || { echo "$suite"; return; }
  done
}

# Why apt could not fetch an index, from its log: the first failure's
# cause without the address (the mirror's), empty where it fetched all.
update_failure() {
  awk '
    /^(W|E): Failed to fetch / { sub(/^(W|E): Failed to fetch [^ ]+ +/, ""); print; exit }
    /^E: / { sub(/^E: /, ""); print; exit }
  ' "$1"
}

# Whether the cache's source indexes are there, whole, but not for this
# user to read again (another user's cache): they are read as they are,
# so that the builds the cache holds are served without writing a file.
read_only_indexes() {
  [ -d "$apt_dir" ] && [ ! -w "$apt_dir" ] && [ -z "$(missing_index "$(. /etc/os-release && echo "$VERSION_CODENAME")")" ]
}

# The upstream part of a Debian version: 1:2.32.54+ds-1 -> 2.32.54.
upstream_of() {
  sed -E 's/^[0-9]+://; s/-[^-]*$//; s/[+~](ds|dfsg)[0-9]*$//' <<<"$1"
}

# The Debian versions of the package's source that could be built, newest
# first: those whose upstream version is the one asked for, or all.
served_versions() {
  local name=$1 wanted=$2 answer versions version chosen=()
  answer=$(apt-cache "${apt_options[@]}" showsrc "$name" 2>&1) ||
    fail "$name: cannot read the archive's source indexes: $(sed -n 's/^E: //p' <<<"$answer" | head -n 1)"
  versions=$(awk '/^Version:/ { print $2 }' <<<"$answer" | sort -u -V -r)
  [ -n "$versions" ] || fail "$name: the archive serves no such source package"
  for version in $versions; do
    if [ -z "$wanted" ] || [ "$(upstream_of "$version")" = "$wanted" ]; then chosen+=("$version"); fi
  done
  [ ${#chosen[@]} -gt 0 ] ||
    fail "$name $wanted: not served by the archive (it serves $(for v in $versions; do upstream_of "$v"; done | sort -u -V | paste -sd, | sed 's/,/, /g'))"
  echo "${chosen[*]}"
}

# Fetches and unpacks the sources of the package's Debian version into
# work/sources, the fetch's output in the log.
fetch_sources() {
  local name=$1 version=$2 work=$3 log=$4
  (cd "$work" && apt-get -q "${apt_options[@]}" source --download-only "$name=$version" &&
    dpkg-source --no-check -x ./*.dsc sources) >"$log" 2>&1
}

# Why a fetch failed where the archive could not be reached at all (its
# files may well be there), without the address; empty for any other cause.
connection_failure() {
  awk '
    /^E: Failed to fetch / && /Could not connect|Unable to connect|Could not resolve|Temporary failure resolving|Connection failed|Connection timed out|Connection refused|Network is unreachable|No route to host/ {
      sub(/^E: Failed to fetch [^ ]+ +/, ""); print; exit
    }
  ' "$1"
}

# The values given with one option among the customisation's
# "--patch FILE" and "--define ARG" pairs, one a line.
values_of() {
  local option=$1
  shift
  while [ $# -gt 0 ]; do
    [ "$1" != "$option" ] || printf '%s\n' "$2"
    shift 2
  done
}

# The checksum that names a customised build: its definitions, the SDL3 it
# builds over and the text of its patches; nothing for a release.
customisation_sum() {
  local over=$1
  shift
  [ $# -gt 0 ] || return 0
  local patches patch
  mapfile -t patches < <(values_of --patch "$@")
  {
    values_of --define "$@"
    echo "$over"
    for patch in "${patches[@]}"; do cat "$patch"; done
  } | sha256sum | cut -c1-8
}

# The cache entry of a build: NAME-VERSION, with the checksum of what
# customises it and the SDL3 it builds over.
entry_of() {
  local name=$1 upstream=$2 over=$3
  shift 3
  local entry="$name-$upstream" sum
  sum=$(customisation_sum "$over" "$@")
  if [ -n "$sum" ]; then entry="$entry-$sum"; fi
  if [ -n "$over" ]; then entry="$entry-over-$(basename "$over")"; fi
  echo "$entry"
}

# What each package needs to build here, from the machine's own release.
build_dependencies() {
  local common=(cmake make g++ pkg-config dpkg-dev libx11-dev libxext-dev libxrandr-dev libxcursor-dev
                libxfixes-dev libxi-dev libxss-dev libxtst-dev libxkbcommon-dev libgl-dev libegl-dev)
  local own
  own=$(field "$1" $needs_of)
  [ "$own" = - ] && own=""
  echo "${common[*]} $own"
}

install_dependencies() {
  local missing=() package
  for package in $(build_dependencies "$1"); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  note "installing what $1 needs to build: ${missing[*]}"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null || fail "$1: cannot install ${missing[*]}"
}

# The first line of the log that says what went wrong (those after it are
# mostly its consequences), to 200 characters; CMake's with the lines it
# indents beneath it, which say what the error is. A fetch apt failed is
# named by its file, without the mirror's address.
first_error() {
  awk '
    cmake && /^([ \t]|$)/ { sub(/^[ \t]+/, ""); if ($0 != "") text = text " " $0; next }
    found { exit }
    /^E: |[Ee]rror:|^CMake Error|\*\*\* .*Error [0-9]|command not found|No such file or directory/ {
      text = $0; found = 1; cmake = /^CMake Error/
      if (match(text, /[a-z]+:\/\/[^ ]*\//)) text = substr(text, 1, RSTART - 1) substr(text, RSTART + RLENGTH)
      sub(/ *\[IP: [^]]*\]/, "", text)
      next
    }
    END { print text }
  ' "$1" | cut -c1-200
}

# A failed build's own logs, which name files in its work folder, kept at
# the end of its log in the cache: CMake's of its checks, configure's.
keep_build_logs() {
  local src=$1 log=$2 kept
  for kept in build/CMakeFiles/CMakeError.log build/CMakeFiles/CMakeConfigureLog.yaml config.log; do
    if [ -f "$src/$kept" ]; then
      printf '\n==> %s (kept from the work folder) <==\n' "$kept" >>"$log"
      cat "$src/$kept" >>"$log"
    fi
  done
}

# The table's options of the package, one a line, {over} made the folder
# of the libraries it builds over as the run path $ORIGIN names from the
# folder of its own, libdir.
table_options() {
  local name=$1 over=$2 libdir=$3 options
  options=$(field "$name" $options_of)
  [ "$options" = - ] && return
  [ -z "$over" ] || options=${options//\{over\}/\$ORIGIN/$(realpath -m --relative-to="$libdir" "$over")}
  tr ' ' '\n' <<<"$options"
}

# Builds the sources in src for prefix, the libraries into prefix/name,
# installed under stage (so that the files that name prefix, pkg-config's
# among them, are right once the build is moved there); over is the
# folder of the libraries it builds over, found there by CMake's package
# files and pkg-config's.
build_sources() {
  local name=$1 src=$2 prefix=$3 stage=$4 over=$5
  shift 5
  local libdir="$prefix/$name" jobs own
  jobs=$(nproc)
  mapfile -t own < <(table_options "$name" "$over" "$libdir")
  local prepare
  prepare=$(field "$name" $prepare_of)
  if [ "$prepare" != - ]; then
    (cd "$src" && $prepare) || return
  fi
  if [ "$(field "$name" $system_of)" = configure ]; then
    (cd "$src" && ./configure --prefix="$prefix" --libdir="$libdir" "${own[@]}" "$@" &&
      make -j"$jobs" && make install DESTDIR="$stage")
    return
  fi
  local options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$name")
  if [ -n "$over" ]; then
    local package
    for package in "$over"/cmake/*/; do
      [ -d "$package" ] && options+=(-D"$(basename "$package")_DIR=${package%/}")
    done
    options+=(-DCMAKE_PREFIX_PATH="$(dirname "$over")")
  fi
  PKG_CONFIG_PATH=${over:+$over/pkgconfig}${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH} \
    cmake -S "$src" -B "$src/build" "${options[@]}" "${own[@]}" "$@" && cmake --build "$src/build" -j"$jobs" &&
    DESTDIR="$stage" cmake --install "$src/build"
}

# Makes the pkg-config files of a build staged in STAGE for FOLDER name
# their folder from where they lie (${pcfiledir}), not by FOLDER, so that
# a cache copied or moved builds against its own libraries.
relocatable_pkgconfig() {
  local stage=$1 folder=$2 file up quoted
  quoted=$(sed 's/[][\\/.^$*|&]/\\&/g' <<<"$folder")
  while IFS= read -r -d '' file; do
    up=$(realpath -m --relative-to="$(dirname "$file")" "$stage")
    sed -i -e "/^prefix=/!s|$quoted|\${prefix}|g" -e "s|^prefix=$quoted\$|prefix=\${pcfiledir}/$up|" "$file"
  done < <(find "$stage" -name '*.pc' -type f -print0)
}

# Builds NAME at VERSION (upstream; empty for the newest) and prints its
# folder, customised by the "--patch FILE" and "--define ARG" pairs that
# follow. Run in a process of its own ($(...)): its work folder goes with
# it, however it ends.
build_library() {
  local name=$1 wanted=$2 over_version=$3
  shift 3
  local customised=("$@")
  quiet_on_signals
  local candidates read_only=false
  if read_only_indexes; then
    read_only=true
    candidates=$(served_versions "$name" "$wanted")
  else
    writable_folder "$apt_dir"
    with_apt_lock prepare_apt
    candidates=$(with_apt_lock served_versions "$name" "$wanted")
  fi
  local over="" base
  base=$(over_of "$name")
  if [ -n "$base" ]; then
    local beneath
    beneath=$(build_library "$base" "$over_version" "")
    over=$(dirname "$beneath")
  fi
  # The newest the archive serves the files of: a mirror may list a
  # version whose files it does not hold yet.
  local version upstream entry folder work="" log fetched=""
  for version in $candidates; do
    upstream=$(upstream_of "$version")
    entry=$(entry_of "$name" "$upstream" "$over" "${customised[@]}")
    folder="$libraries/$entry"
    if in_cache "$folder"; then
      local damage
      damage=$(build_damage "$folder" "$name")
      if [ -z "$damage" ]; then
        echo "$folder/$name"
        return
      fi
      note "$folder: $damage: building it again"
    fi
    # Refused as before, in the words of the folder this user cannot write.
    if $read_only; then writable_folder "$apt_dir"; fi
    install_dependencies "$name"
    writable_folder "$libraries"
    writable_folder "$logs"
    with_apt_lock clear_stale_work
    # A log of this call's own: another making the same build at once
    # writes its own.
    log=$(mktemp "$logs/$entry.XXXXXX.log")
    work=$(mktemp -d "$libraries/.$entry.$(work_mark).XXXXXX")
    # shellcheck disable=SC2064 # the folder made now, whatever the variable holds at exit
    trap "rm -rf -- $(printf %q "$work")" EXIT
    if with_apt_lock fetch_sources "$name" "$version" "$work" "$log"; then
      fetched=$version
      break
    fi
    rm -rf "$work"
    local unreachable
    unreachable=$(connection_failure "$log")
    [ -z "$unreachable" ] || fail "$name $upstream: cannot reach the archive: $unreachable (log: $log)"
    [ -n "$wanted" ] || note "$name $upstream: its files cannot be fetched ($(first_error "$log")); trying the one before"
  done
  [ -n "$fetched" ] || fail "$name $upstream: cannot fetch its sources: $(first_error "$log") (log: $log)"
  note "building $name $upstream (Debian $version) in $work; log in $log"
  local patch
  while IFS= read -r patch; do
    patch --forward --batch -d "$work/sources" -p1 <"$patch" >>"$log" 2>&1 ||
      fail "$name $upstream: $patch does not apply (log: $log)"
  done < <(values_of --patch "${customised[@]}")
  local defines
  mapfile -t defines < <(values_of --define "${customised[@]}")
  if ! build_sources "$name" "$work/sources" "$folder" "$work/stage" "${over:+$over/$base}" "${defines[@]}" >>"$log" 2>&1; then
    keep_build_logs "$work/sources" "$log"
    fail "$name $upstream: the build failed: $(first_error "$log") (log: $log)"
  fi
  rm -rf "$work/sources"
  relocatable_pkgconfig "$work/stage$folder" "$folder"
  list_files "$work/stage$folder"
  # In place at once: a reader sees the whole build or none.
  put_in_place "$work/stage$folder" "$folder" "$name"
  echo "$folder/$name"
}

# One folder holding each library of the stack, the top one first named
# and customised by the "--patch FILE" and "--define ARG" pairs before --.
build_stack() {
  local customised=()
  while [ "$1" != -- ]; do customised+=("$1" "$2"); shift 2; done
  shift
  quiet_on_signals
  local asked top=${1%%=*} parts=()
  for asked in "$@"; do
    parts+=("${asked%%=*}-${asked#*=}")
  done
  local sum
  sum=$(customisation_sum "" "${customised[@]}")
  if [ -n "$sum" ]; then parts[0]="${parts[0]}-$sum"; fi
  local stacks="$libraries/stacks"
  local stack
  stack="$stacks/$(IFS=+; echo "${parts[*]}")"
  if in_cache "$stack" && [ -d "$stack/$top" ]; then
    # Stacks made before were left mode 0700 by mktemp: given a build's modes.
    find "$stack" -maxdepth 0 -user "$(id -u)" -perm 700 -exec chmod "$(umask -S)" {} +
    echo "$stack/$top"
    return
  fi
  local folders=() folder
  folder=$(build_library "$top" "${1#*=}" "$(version_beneath "$top" "$@")" "${customised[@]}")
  folders+=("$folder")
  for asked in "${@:2}"; do
    folder=$(build_library "${asked%%=*}" "${asked#*=}" "$(version_beneath "${asked%%=*}" "$@")")
    folders+=("$folder")
  done
  writable_folder "$stacks"
  with_apt_lock clear_stale_work
  local work
  work=$(mktemp -d "$stacks/.stack.$(work_mark).XXXXXX")
  # shellcheck disable=SC2064 # the folder made now
  trap "rm -rf -- $(printf %q "$work")" EXIT
  # The modes a build's folder has, where mktemp gives its own 0700.
  chmod "$(umask -S)" "$work"
  mkdir "$work/$top"
  for folder in "${folders[@]}"; do
    cp -a "$folder"/*.so* "$work/$top/"
  done
  put_in_place "$work" "$stack" "$top"
  echo "$stack/$top"
}

# The version a stack's NAME=VERSION list gives the package that the
# named one builds over; empty for one that builds over none.
version_beneath() {
  local base asked
  base=$(over_of "$1")
  shift
  [ -n "$base" ] || return 0
  for asked in "$@"; do
    [ "${asked%%=*}" != "$base" ] || echo "${asked#*=}"
  done
}

# The packages that build over BASE, as a line says it: "a and b do".
built_over() {
  local base=$1 name names=()
  for name in $(packages); do
    [ "$(over_of "$name")" != "$base" ] || names+=("$name")
  done
  case ${#names[@]} in
    0) echo "no package does" ;;
    1) echo "${names[0]} does" ;;
    *) local last=${names[-1]}
       unset 'names[-1]'
       echo "$(IFS=,; echo "${names[*]}" | sed 's/,/, /g') and $last do" ;;
  esac
}

# A stack's libraries, each NAME=VERSION, each a library built and named
# once, the top first and each above the next; one that builds over another
# with the one it builds over among them, which the folder must hold.
check_stack() {
  [ $# -gt 0 ] || fail "--stack: no library given"
  local asked name above="" seen=" " level=0
  for asked in "$@"; do
    [[ $asked == ?*=?* ]] || fail "--stack: $asked is not NAME=VERSION"
    name=${asked%%=*}
    check_known "$name"
    [[ $seen != *" $name "* ]] || fail "--stack: $name is named twice"
    [ "$(field "$name" $level_of)" -gt "$level" ] ||
      fail "--stack: $name cannot sit beneath $above: name the libraries top first, as sdl12-compat sdl2-compat libsdl3"
    level=$(field "$name" $level_of)
    above=$name
    seen+="$name "
  done
  local base
  for name in $seen; do
    base=$(over_of "$name")
    if [ -n "$base" ] && [[ $seen != *" $base "* ]]; then
      fail "--stack: $name builds over $(field "$base" $title_of), which the stack's folder must hold: name $base=VERSION too"
    fi
  done
}

# The upstream version of NAME that the release ships; failing that, that
# of the first release after it that does (said so), or nothing.
release_version() {
  local name=$1 release=$2 suite version="" after=false
  for suite in "${newer_releases[@]}"; do
    [ "$suite" = "$release" ] && after=true
    $after || continue
    version=$(apt-cache "${apt_options[@]}" madison "$name" 2>/dev/null |
      awk -F'|' -v suite=" $suite/" '$3 ~ /Sources/ && index($3, suite) { gsub(/ /, "", $2); print $2; exit }')
    [ -z "$version" ] || break
  done
  [ -n "$version" ] || return 0
  [ "$suite" = "$release" ] || note "$release ships no $name: the one after it, $suite, ships $(upstream_of "$version")"
  upstream_of "$version"
}

# The packages a folder of the side's topped by TOP holds, one a line: TOP,
# those it builds over or loads, each of theirs, and the side's libraries
# that build over one of them (SDL2_ttf over SDL2).
folder_packages() {
  local side=$1 members=" $2 " name next grew=true
  while $grew; do
    grew=false
    for name in $members; do
      for next in $(over_of "$name") $(field "$name" $loads_of | sed 's/^-$//'); do
        [[ $members == *" $next "* ]] || { members+="$next "; grew=true; }
      done
    done
    for name in $(packages); do
      [ "$(field "$name" $side_of)" = "$side" ] && [ -n "$(over_of "$name")" ] || continue
      if [[ $members == *" $(over_of "$name") "* && $members != *" $name "* ]]; then members+="$name "; grew=true; fi
    done
  done
  for name in $members; do echo "$(field "$name" $level_of) $name"; done | sort -n | cut -d' ' -f2
}

# The packages whose folder serves the side as its top: its own libraries
# but those that build over another of the side's.
side_tops() {
  local side=$1 name base
  for name in $(packages); do
    [ "$(field "$name" $side_of)" = "$side" ] || continue
    base=$(over_of "$name")
    [ -n "$base" ] && [ "$(field "$base" $side_of)" = "$side" ] && continue
    echo "$name"
  done
}

# Runs the program with the arguments, under a virtual X server where there
# is no display, its error stream in the output.
ask_program() {
  if [ -n "${DISPLAY:-}" ]; then
    "$program" "$@" 2>&1
  else
    [ -f "$here/xvfb.sh" ] || fail "--release: no display, and no $here/xvfb.sh to start a virtual one"
    (. "$here/xvfb.sh" && run_under_xvfb "$program" "$@" 2>&1)
  fi
}

# Why the program does not take the --sides entry, its line of refusal
# without its prefixes; false where it takes it.
program_refusal() {
  local entry=$1 answer
  answer=$(ask_program --sides "$entry" --env) && return 1
  answer=$(grep -m1 "^sdl-sfml-bench: " <<<"$answer" || echo "$answer" | head -n 1)
  answer=${answer#"sdl-sfml-bench: --sides: "}
  answer=${answer#"$entry: "}
  echo "${answer% (see --help)}"
}

# The program's sides, as its refusal of an unknown one lists them.
program_sides() {
  local answer
  answer=$("$program" --sides library.sh-asks --env 2>&1 || true)
  [[ $answer =~ \(use\ ([a-z0-9, ]+)\) ]] || fail "--release: $program lists no sides (it said: ${answer%%$'\n'*})"
  tr -d ' ' <<<"${BASH_REMATCH[1]}" | tr ',' ' '
}

# The release's folders of the sides given, a line each: the side, then
# each package the folder holds as NAME=VERSION, the top first. A folder
# holding a package no release from it on ships is said so and passed over.
release_folders() {
  local release=$1 side top name version asked
  shift
  for side in "$@"; do
    for top in $(side_tops "$side"); do
      asked=""
      for name in $(folder_packages "$side" "$top"); do
        version=$(release_version "$name" "$release")
        if [ -z "$version" ]; then
          note "$name: neither $release nor a release after it ships it: passed over"
          continue 2
        fi
        asked+=" $name=$version"
      done
      echo "$side$asked"
    done
  done
}

# Whether the word is one of the words after it.
among() {
  local word=$1 each
  shift
  for each in "$@"; do [ "$each" != "$word" ] || return 0; done
  return 1
}

# The NAME=VERSION among those given whose name is NAME; empty for none.
version_among() {
  local name=$1 asked
  shift
  for asked in "$@"; do [ "${asked%%=*}" != "$name" ] || echo "${asked#*=}"; done
}

# Builds each NAME=VERSION given, over the given one it builds over, each
# by a call of this script's own, those over nothing first and the others
# once their base is built, as many at once as are ready: the cache takes
# calls at the same time. Each call's lines are shown as they come, but the
# line of one whose sources the archive lists but cannot serve: that one is
# printed, NAME=VERSION, with those over it; another failure ends it all.
build_release_packages() {
  local all=("$@") pending=("$@") unserved=()
  while [ ${#pending[@]} -gt 0 ]; do
    local ready=() waiting=() asked base pending_names=()
    for asked in "${pending[@]}"; do pending_names+=("${asked%%=*}"); done
    for asked in "${pending[@]}"; do
      base=$(over_of "${asked%%=*}")
      if [ -n "$base" ] && among "$base" "${pending_names[@]}"; then
        waiting+=("$asked")
      elif [ -n "$base" ] && among "$base=$(version_among "$base" "${all[@]}")" "${unserved[@]}"; then
        unserved+=("$asked")
      else
        ready+=("$asked")
      fi
    done
    local pids=() over
    for asked in "${ready[@]}"; do
      base=$(over_of "${asked%%=*}")
      over=()
      [ -z "$base" ] || over=(--over "$base=$(version_among "$base" "${all[@]}")")
      { "$0" "${over[@]}" "${asked%%=*}" "${asked#*=}" 2>&1 >/dev/null | tee "$work_dir/$asked.log" |
          { grep --line-buffered -v ": cannot fetch its sources: " >&2 || true; }; } &
      pids+=($!)
    done
    local index status
    for index in "${!ready[@]}"; do
      status=0
      wait "${pids[$index]}" || status=$?
      [ $status -eq 0 ] && continue
      grep -q ": cannot fetch its sources: " "$work_dir/${ready[$index]}.log" || exit "$status"
      unserved+=("${ready[$index]}")
    done
    pending=("${waiting[@]}")
  done
  [ ${#unserved[@]} -eq 0 ] || printf '%s\n' "${unserved[@]}"
}

# The folder of the packages given, NAME=VERSION each, from the cache: a
# build of one, or a stack of several.
release_folder() {
  if [ $# -eq 1 ]; then "$0" "${1%%=*}" "${1#*=}"; else "$0" --stack "$@"; fi
}

# Builds every side's libraries as the release ships them and prints the
# --sides list that sets each folder the program takes beside the side
# itself; those it does not take are said on the error stream, with why.
build_release() {
  local release=$1 sides folders line side asked unserved folder entry refusal list=() left=()
  sides=$(program_sides)
  # shellcheck disable=SC2086 # one side a word
  folders=$(release_folders "$release" $sides)
  # shellcheck disable=SC2046 # one package a word
  unserved=$(build_release_packages $(cut -d' ' -f2- <<<"$folders" | tr ' ' '\n' | sort -u))
  for side in $sides; do
    local entries=("$side")
    while read -r line; do
      [ "${line%% *}" = "$side" ] || continue
      read -r -a asked <<<"${line#* }"
      local missing=()
      for entry in "${asked[@]}"; do
        # shellcheck disable=SC2086 # one package a word
        ! among "$entry" $unserved || missing+=("$entry")
      done
      if [ ${#missing[@]} -gt 0 ]; then
        note "$release: the archive lists ${missing[*]} but cannot serve it: ${asked[0]%%=*}'s folder for $side is passed over"
        continue
      fi
      folder=$(release_folder "${asked[@]}")
      entries+=("$side@$folder")
    done <<<"$folders"
    for entry in "${entries[@]}"; do
      if refusal=$(program_refusal "$entry"); then left+=("$entry ($refusal)"); else list+=("$entry"); fi
    done
  done
  local reasons
  reasons=$(IFS=';'; echo "${left[*]}" | sed 's/;/; /g')
  # The plain sides are always taken: a list of them alone is no release.
  [[ ${list[*]} == *@* ]] || fail "--release: the program takes none of $release's builds${reasons:+: $reasons}"
  [ ${#left[@]} -eq 0 ] || note "left out of the list, as the program does not take them: $reasons"
  (IFS=,; echo "${list[*]}")
}

trap 'note "interrupted"; exit 130' INT
trap 'note "interrupted"; exit 143' TERM

customised=()
over_version=""
over_base=""
stack=false
release=""
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath -m "$here/../build/sdl-sfml-bench")
while [ $# -gt 0 ]; do
  case $1 in
    --patch)
      [ $# -ge 2 ] && [ -f "$2" ] || fail "--patch: no such file: ${2:-}"
      [[ $2 != *$'\n'* ]] || fail "--patch: a file whose path holds a newline cannot be named in the build's log"
      customised+=(--patch "$(realpath "$2")"); shift 2 ;;
    --define)
      [ $# -ge 2 ] || fail "--define: no argument"
      [[ $2 != *$'\n'* ]] || fail "--define: an argument holding a newline cannot be passed to the build"
      customised+=(--define "$2"); shift 2 ;;
    --over) [[ ${2:-} == ?*=?* ]] || fail "--over: NAME=VERSION expected"; over_base=${2%%=*}; over_version=${2#*=}; shift 2 ;;
    --stack) stack=true; shift ;;
    --release) [ $# -ge 2 ] || fail "--release: no release given"; release=$2; shift 2 ;;
    --program) [ $# -ge 2 ] || fail "--program: no program given"; program=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; packages_help; exit 0 ;;
    -*) fail "unknown option $1 (see --help)" ;;
    *) break ;;
  esac
done

if [ -n "$release" ]; then
  [ $# -eq 0 ] && ! $stack && [ -z "$over_base" ] && [ ${#customised[@]} -eq 0 ] ||
    fail "--release builds the release's libraries as it ships them: give no library, --stack, --over, --patch or --define with it"
  among "$release" "${newer_releases[@]}" ||
    fail "--release: $release is not a release after the machine's that this script reads (${newer_releases[*]})"
  [ -x "$program" ] || fail "--release: no program at $program (build it: scripts/build-program.sh; or name it with --program FILE)"
elif $stack; then
  check_stack "$@"
  [ -z "$over_base" ] || fail "--over: a stack builds over the $over_base it names"
else
  [ $# -ge 1 ] && [ $# -le 2 ] || fail "usage: library.sh [--patch FILE] [--define ARG] [--over NAME=VERSION] NAME [VERSION] | --stack NAME=VERSION ... | --release CODENAME"
  check_known "$1"
  if [ -n "$over_base" ]; then
    check_known "$over_base"
    [ "$(over_of "$1")" = "$over_base" ] ||
      fail "--over: $1 builds over no $(field "$over_base" $title_of) ($(built_over "$over_base"))"
  fi
fi
root=$(cache_root)
readonly root libraries="$root/libraries" apt_dir="$root/apt" logs="$root/logs"
readonly apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User="$(id -un)"
)
if [ -n "$release" ]; then
  writable_folder "$apt_dir"
  with_apt_lock prepare_apt
  writable_folder "$libraries"
  with_apt_lock clear_stale_work
  work_dir=$(mktemp -d "$libraries/.release.$(work_mark).XXXXXX")
  trap 'rm -rf -- "$work_dir"' EXIT
  build_release "$release"
  exit
fi
if $stack; then
  folder=$(build_stack "${customised[@]}" -- "$@")
else
  folder=$(build_library "$1" "${2:-}" "$over_version" "${customised[@]}")
fi
echo "$folder"
