#!/usr/bin/env bash
# Runs the PostgreSQL tests inside a throwaway cluster that listens on 127.0.0.1 only and is
# dropped afterwards. Usage: postgres_suite.sh TESTS_BINARY [GTEST ARGS...]
# Without PostgreSQL the suite is skipped (exit 77) with a message; on CI it fails.
set -euo pipefail
binary="$1"
shift

if ! command -v pg_virtualenv >/dev/null || ! ls /usr/lib/postgresql/*/bin/pg_ctl >/dev/null 2>&1; then
  echo "PostgreSQL is not installed (packages postgresql, postgresql-common): ./dev setup installs it" >&2
  [ -n "${CI:-}" ] && exit 1
  exit 77
fi

# A free loopback port, asked of the kernel (Perl comes with postgresql-common); the cluster takes
# it a moment later. Given a port, pg_createcluster does not probe for one on every address.
free_port() {
  perl -MIO::Socket::INET -e \
    'print IO::Socket::INET->new(Listen => 1, LocalAddr => "127.0.0.1", LocalPort => 0)->sockport'
}

# -t keeps the cluster in a temporary folder, so suites of several builds may run at once.
PGPORT="$(free_port)" exec pg_virtualenv -t -o "listen_addresses= 127.0.0.1" \
  env -u PGHOST bash -c '
    export TILETRAY_TEST_POSTGRES="postgresql://$PGUSER:$PGPASSWORD@127.0.0.1:$PGPORT"
    exec "$0" "$@"' "$binary" "$@"
