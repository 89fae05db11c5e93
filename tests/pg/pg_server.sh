#!/usr/bin/env bash
# A private PostgreSQL server for the tests: its own cluster in a temporary folder, reached only
# through a Unix socket in that folder, never the system's own cluster.
#   pg_server.sh start DIR   make a cluster in DIR (removing an old one there) and start it
#   pg_server.sh stop DIR    stop it and remove DIR
#   pg_server.sh halt DIR    stop it and keep DIR, so that start-again can bring it back
#   pg_server.sh start-again DIR
# Clients connect with host=DIR user=fairway; the server runs as an unprivileged user, since
# initdb refuses root.
set -euo pipefail

action=${1:-}
dir=${2:-}
if [ -z "$action" ] || [ -z "$dir" ]; then
  echo "usage: pg_server.sh start|stop|halt|start-again DIR" >&2
  exit 2
fi

bindir=""
if command -v pg_config >/dev/null; then bindir=$(pg_config --bindir); fi
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ] || [ ! -x "$bindir/pg_ctl" ]; then
  echo "PostgreSQL's server programs are missing (scripts/setup.sh installs postgresql)" >&2
  # Outside CI the tests that need it skip themselves; in CI they must fail.
  [ "${CI:-}" = "true" ] && exit 1
  exit 0
fi

# As root the server runs as nobody; anyone else runs it as themselves.
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all -- "$@"
  else
    "$@"
  fi
}

data="$dir/data"
log="$dir/server.log"

stop_server() {
  if [ -f "$data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" stop -D "$data" -m immediate -w -t 30 >/dev/null 2>&1 || true
  fi
}

start_server() {
  if ! as_owner "$bindir/pg_ctl" start -D "$data" -l "$log" -w -t 60 -s \
    -o "-c listen_addresses='' -k $dir -c fsync=off -c full_page_writes=off \
      -c max_connections=200 -c shared_buffers=32MB"; then
    echo "the test server did not start; its log:" >&2
    cat "$log" >&2 || true
    exit 1
  fi
}

# Only a folder this script made, or an empty one, is ever removed.
remove_folder() {
  if [ -e "$dir/.fairway-pg" ] || [ -z "$(ls -A "$dir" 2>/dev/null)" ]; then
    rm -rf "$dir"
  elif [ -d "$dir" ]; then
    echo "$dir was not made by this script; left as it is" >&2
    exit 1
  fi
}

case "$action" in
start)
  if [ -d "$dir" ]; then
    stop_server
    remove_folder
  fi
  mkdir -p "$dir"
  touch "$dir/.fairway-pg"
  chmod 0755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown nobody:nogroup "$dir"
  # Trust for the test's own superuser over the private socket; a role with a password must
  # give it, so that a test can show a password travels outside the command line.
  as_owner "$bindir/initdb" -D "$data" -U fairway -A trust -E UTF8 --locale=C.UTF-8 \
    --no-sync >"$dir/initdb.log" 2>&1 || {
    cat "$dir/initdb.log" >&2
    exit 1
  }
  {
    echo "local all fairway trust"
    echo "local all all scram-sha-256"
  } | as_owner tee "$data/pg_hba.conf" >/dev/null
  start_server
  ;;
start-again) start_server ;;
halt) stop_server ;;
stop)
  stop_server
  remove_folder
  ;;
*)
  echo "usage: pg_server.sh start|stop|halt|start-again DIR" >&2
  exit 2
  ;;
esac
