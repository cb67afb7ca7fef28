#!/usr/bin/env bash
# Starts and stops the private PostgreSQL server the team-project tests talk to.
#
#   pg-test-server.sh start STATE_DIR    initdb into a new temporary folder, start the server on
#                                        a Unix socket there and on a free loopback port, and
#                                        write STATE_DIR/conninfo (socket, superuser, trusted)
#                                        and STATE_DIR/tcp (loopback, passwords required)
#   pg-test-server.sh stop STATE_DIR     stop it and remove its folder
#   pg-test-server.sh halt STATE_DIR     stop it keeping its folder and data (a server that went
#                                        away under its clients)
#   pg-test-server.sh resume STATE_DIR   start a halted server again, on the same port and socket
#
# Run as root (CI), the server runs as the postgres system user, since PostgreSQL refuses to
# run as root. Without PostgreSQL's programs the start writes STATE_DIR/missing with the reason
# and succeeds: the tests then skip, naming it.
set -euo pipefail

usage="usage: pg-test-server.sh start|stop|halt|resume STATE_DIR"
action=${1:?$usage}
state=${2:?$usage}
mkdir -p "$state"

bindir=""
for d in /usr/lib/postgresql/*/bin; do
  if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then bindir=$d; fi
done

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  if [ -f "$state/datadir" ]; then
    local data
    data=$(cat "$state/datadir")
    if [ -d "$data/data" ] && [ -n "$bindir" ]; then
      as_server "$bindir/pg_ctl" -D "$data/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$data"
    rm -f "$state/datadir"
  fi
  rm -f "$state/conninfo" "$state/tcp" "$state/missing"
}

case "$action" in
stop)
  stop_server
  exit 0
  ;;
start)
  stop_server
  if [ -z "$bindir" ]; then
    echo "PostgreSQL is not installed (no initdb under /usr/lib/postgresql/*/bin); scripts/install-deps installs it" >"$state/missing"
    echo "pg-test-server: $(cat "$state/missing")"
    exit 0
  fi
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "the postgres system user is missing" >"$state/missing"
    exit 0
  fi
  data=$(mktemp -d /tmp/lumora-pgtest.XXXXXX)
  chmod 755 "$data"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$data"; fi
  echo "$data" >"$state/datadir"
  printf 'lumora-test-admin\n' >"$data/pw"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$data/pw"; fi
  as_server "$bindir/initdb" -D "$data/data" -U lumora_admin --pwfile="$data/pw" -E UTF8 \
    --locale=C.UTF-8 --auth-local=trust --auth-host=scram-sha-256 >"$data/initdb.log" 2>&1
  # A free loopback port: the kernel picks one for a socket we close at once.
  port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
  cat >>"$data/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$data'
fsync = on
max_connections = 200
shared_buffers = 64MB
CONF
  as_server "$bindir/pg_ctl" -D "$data/data" -l "$data/server.log" -w -t 60 start >/dev/null
  echo "host=$data port=$port dbname=postgres user=lumora_admin" >"$state/conninfo"
  echo "host=127.0.0.1 port=$port dbname=postgres" >"$state/tcp"
  echo "pg-test-server: running on port $port, socket in $data"
  ;;
halt | resume)
  if [ ! -f "$state/datadir" ] || [ -z "$bindir" ]; then
    echo "pg-test-server: no server started in $state" >&2
    exit 1
  fi
  data=$(cat "$state/datadir")
  if [ "$action" = halt ]; then
    # Fast: the sessions are ended at once, as when the server machine goes down.
    as_server "$bindir/pg_ctl" -D "$data/data" -m fast -w -t 60 stop >/dev/null
  else
    as_server "$bindir/pg_ctl" -D "$data/data" -l "$data/server.log" -w -t 60 start >/dev/null
  fi
  ;;
*)
  echo "$usage" >&2
  exit 2
  ;;
esac
