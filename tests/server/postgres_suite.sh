#!/usr/bin/env bash
# Runs the PostgreSQL tests in a throwaway cluster of their own.
# usage: postgres_suite.sh TESTS_BINARY [GTEST ARGS...]
# Without PostgreSQL the suite is skipped (exit 77) with a message; on CI that is a failure.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/../../tools/postgres/throwaway_cluster.sh" "$@"
status=$?
if [ $status -eq 77 ] && [ -n "${CI:-}" ]; then
  echo "the PostgreSQL suite must run on CI" >&2
  exit 1
fi
exit $status
