#!/bin/sh
# Starts or stops the throwaway PostgreSQL 15 server of a test run.
#   pg_server.sh start|restart|stop STATE_DIR
# The server listens only on a unix socket in a private folder under /tmp (short path),
# trusts local connections of role "tarvo", and its URL is written to STATE_DIR/url.
# Without durability unless TARVO_PG_DURABLE=1.
set -eu
cmd="$1"
state=$(mkdir -p "$2" && cd "$2" && pwd)
bin=/usr/lib/postgresql/15/bin
as=""
if [ "$(id -u)" -eq 0 ]; then
  # The server refuses to run as root.
  if id postgres >/dev/null 2>&1; then as="runuser -u postgres --"; else as="runuser -u nobody --"; fi
fi

case "$cmd" in
start)
  mkdir -p "$state"
  if [ -f "$state/dir" ]; then "$0" stop "$state" || true; fi
  run=$(mktemp -d /tmp/tarvo-pg.XXXXXX)
  echo "$run" > "$state/dir"
  if [ -n "$as" ]; then chown "$(echo "$as" | awk '{print $3}')" "$run"; fi
  cd "$run" # the server's user may not be able to enter the build tree
  $as "$bin/initdb" -D "$run/data" -U tarvo -A trust -E UTF8 --locale=C.UTF-8 --no-sync >"$run/initdb.log" 2>&1 \
    || { cat "$run/initdb.log"; exit 1; }
  # Role tarvo_pw must give its password (a fresh random one, kept in STATE_DIR/password);
  # every other local role is trusted.
  { echo "local all tarvo_pw scram-sha-256"; cat "$run/data/pg_hba.conf"; } > "$run/hba" && \
    cat "$run/hba" > "$run/data/pg_hba.conf" && rm -f "$run/hba"
  # Tests need no durability; TARVO_PG_DURABLE=1 keeps the server's defaults (the benchmarks).
  fast="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  if [ "${TARVO_PG_DURABLE:-}" = 1 ]; then fast=""; fi
  $as "$bin/pg_ctl" -D "$run/data" -l "$run/server.log" -w -t 60 \
    -o "-c listen_addresses='' -c unix_socket_directories='$run' $fast" \
    start >/dev/null || { cat "$run/server.log"; exit 1; }
  url="postgresql://tarvo@localhost/postgres?host=$run"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  "$bin/psql" -q -v ON_ERROR_STOP=1 "$url" -c "CREATE ROLE tarvo_pw LOGIN CREATEDB PASSWORD '$password'" >/dev/null
  echo "$password" > "$state/password"
  chmod 600 "$state/password"
  echo "$url" > "$state/url"
  echo "PostgreSQL test server at $run"
  ;;
restart)
  # A fast restart of the running server (for the soak): every connection is dropped.
  run=$(cat "$state/dir")
  cd /
  $as "$bin/pg_ctl" -D "$run/data" -m fast -w -t 60 restart >/dev/null 2>&1 || { cat "$run/server.log"; exit 1; }
  ;;
stop)
  [ -f "$state/dir" ] || exit 0
  run=$(cat "$state/dir")
  cd /
  $as "$bin/pg_ctl" -D "$run/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$run"
  rm -f "$state/dir" "$state/url" "$state/password"
  ;;
*)
  echo "usage: $0 start|restart|stop STATE_DIR" >&2
  exit 2
  ;;
esac
