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

# A free port, asked of the kernel; the cluster takes it a moment later.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# -t keeps the cluster in a temporary folder, so suites of several builds may run at once.
PGPORT="$(free_port)" exec pg_virtualenv -t -o "listen_addresses= 127.0.0.1" \
  env -u PGHOST bash -c '
    export TILETRAY_TEST_POSTGRES="postgresql://$PGUSER:$PGPASSWORD@127.0.0.1:$PGPORT"
    exec "$0" "$@"' "$binary" "$@"
