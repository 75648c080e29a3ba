#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a folder of its own:
#
#   scripts/test_server.sh start DIR   makes DIR, starts a server for it
#   scripts/test_server.sh crash DIR   stops it at once, as a power cut would
#   scripts/test_server.sh resume DIR  starts it again after a crash
#   scripts/test_server.sh stop DIR    stops it, whatever state it is in,
#                                      and removes DIR
#
# The server listens on a free loopback port and on a socket in its own
# folder, DIR/home names it. Its superuser "bench" connects over the socket
# without a password, and over TCP with the password in DIR/password;
# DIR/url is the address of its database "bench" over TCP, without the
# password. PostgreSQL refuses to run as root: as root the server runs as
# the postgres user that Debian's package makes, and keeps its files in a
# folder of its own under /tmp, since that user may not be able to reach
# DIR (a clone in /root, or in a folder of mktemp -d, is closed to it).
set -euo pipefail

usage() {
  echo "usage: $0 start|crash|resume|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
command=$1
dir=$(realpath -m "$2")
bin=$(pg_config --bindir)
# The server's owner may not be able to enter the folder this was called
# from; its commands run from one that every user can.
cd /

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u postgres --)
fi

run_server() {
  local home
  home=$(cat "$dir/home")
  "${as_owner[@]}" "$bin/pg_ctl" -D "$home/data" -l "$home/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $(cat "$dir/port") -k $home -c fsync=off" start >/dev/null
}

case $command in
start)
  [ ! -f "$dir/home" ] || rm -rf "$(cat "$dir/home")"
  rm -rf "$dir"
  mkdir -p "$dir"
  home=$dir
  if [ ${#as_owner[@]} -gt 0 ]; then
    home=$(mktemp -d /tmp/sdl-sfml-bench-server.XXXXXX)
    chown postgres "$home"
  fi
  echo "$home" >"$dir/home"
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  printf '%s\n' "$password" >"$dir/password"
  chmod 600 "$dir/password"
  # initdb reads the password as the server's owner, from the server's folder.
  "${as_owner[@]}" sh -c 'umask 077 && cat >"$1"' sh "$home/initdb-password" <"$dir/password"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "${as_owner[@]}" "$bin/initdb" -D "$home/data" -U bench --pwfile="$home/initdb-password" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  rm -f "$home/initdb-password"
  echo "$port" >"$dir/port"
  run_server
  "${as_owner[@]}" "$bin/createdb" -h "$home" -p "$port" -U bench bench
  echo "postgresql://bench@127.0.0.1:$port/bench" >"$dir/url"
  chmod 644 "$dir/url" "$dir/port" "$dir/home"
  ;;
crash)
  "${as_owner[@]}" "$bin/pg_ctl" -D "$(cat "$dir/home")/data" -m immediate -w stop >/dev/null
  ;;
resume)
  run_server
  ;;
stop)
  if [ -f "$dir/home" ]; then
    home=$(cat "$dir/home")
    if [ -f "$home/data/postmaster.pid" ]; then
      "${as_owner[@]}" "$bin/pg_ctl" -D "$home/data" -m immediate -w stop >/dev/null || true
    fi
    rm -rf "$home"
  fi
  rm -rf "$dir"
  ;;
*)
  usage
  ;;
esac
