#!/usr/bin/env bash
# Runs a command against a PostgreSQL cluster made for it alone, listening on 127.0.0.1 only, and
# drops the cluster afterwards (Debian's pg_virtualenv). The command finds the server in
# TILETRAY_POSTGRES, as postgresql://USER:PASSWORD@127.0.0.1:PORT (add /DATABASE).
#
# usage: throwaway_cluster.sh [--durable] COMMAND [ARGS...]
#   --durable  keep PostgreSQL's fsync on (pg_virtualenv turns it off to be quick), for figures
#              that stand for a real server
# Exits 77 when PostgreSQL is not installed; else with the command's exit code.
set -euo pipefail

options=(-o "listen_addresses= 127.0.0.1")
if [ "${1:-}" = "--durable" ]; then
  options+=(-o "fsync=on")
  shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--durable] COMMAND [ARGS...]" >&2; exit 2; }

if ! command -v pg_virtualenv >/dev/null || ! ls /usr/lib/postgresql/*/bin/pg_ctl >/dev/null 2>&1; then
  echo "PostgreSQL is not installed (packages postgresql, postgresql-common; ./dev setup installs them)" >&2
  exit 77
fi

# A free loopback port, asked of the kernel (Perl comes with postgresql-common). Given a port,
# pg_createcluster does not probe for one on every address. (" 127.0.0.1" with its space is
# written quoted into postgresql.conf; the bare address would not be.)
port="$(perl -MIO::Socket::INET -e \
  'print IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1", LocalPort => 0)->sockport')"

# -t keeps the cluster in a temporary folder, so several may run at once. pg_virtualenv's own
# lines go to stderr, so the command's output stays its own.
PGPORT="$port" pg_virtualenv -t "${options[@]}" env -u PGHOST bash -c '
    export TILETRAY_POSTGRES="postgresql://$PGUSER:$PGPASSWORD@127.0.0.1:$PGPORT"
    exec "$@" >&3 3>&-' _ "$@" 3>&1 1>&2
