#!/usr/bin/env bash
# A PostgreSQL server of the tests' own, in a folder of its own:
#
#   scripts/test_server.sh start DIR   makes DIR, starts a server there
#   scripts/test_server.sh crash DIR   stops it at once, as a power cut would
#   scripts/test_server.sh resume DIR  starts it again after a crash
#   scripts/test_server.sh stop DIR    stops it, whatever state it is in,
#                                      and removes DIR
#
# The server listens on a free loopback port and on a socket in DIR. Its
# superuser "bench" connects over the socket without a password, and over
# TCP with the password in DIR/password; DIR/url is the address of its
# database "bench" over TCP, without the password. PostgreSQL refuses to
# run as root: as root the server runs as the postgres user that Debian's
# package makes.
set -euo pipefail

usage() {
  echo "usage: $0 start|crash|resume|stop DIR" >&2
  exit 2
}
[ $# -eq 2 ] || usage
command=$1
dir=$2
bin=$(pg_config --bindir)

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(runuser -u postgres --)
fi

run_server() {
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $(cat "$dir/port") -k $dir -c fsync=off" start >/dev/null
}

case $command in
start)
  rm -rf "$dir"
  mkdir -p "$dir"
  password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
  printf '%s\n' "$password" >"$dir/password"
  chmod 600 "$dir/password"
  [ ${#as_owner[@]} -eq 0 ] || chown postgres "$dir" "$dir/password"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "${as_owner[@]}" "$bin/initdb" -D "$dir/data" -U bench --pwfile="$dir/password" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  echo "$port" >"$dir/port"
  run_server
  "${as_owner[@]}" "$bin/createdb" -h "$dir" -p "$port" -U bench bench
  echo "postgresql://bench@127.0.0.1:$port/bench" >"$dir/url"
  chmod 755 "$dir"
  chmod 644 "$dir/url" "$dir/port"
  ;;
crash)
  "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null
  ;;
resume)
  run_server
  ;;
stop)
  if [ -f "$dir/data/postmaster.pid" ]; then
    "${as_owner[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  usage
  ;;
esac
