#!/usr/bin/env bash
# ./dev's set-up against a stand-in apt-get: it waits while apt's lock is held, then a failure
# ends in one line that says what failed and what to try.
set -euo pipefail
root="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/tiletray-apt-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
bad() { echo "FAIL: $*" >&2; exit 1; }
# Every package is missing; apt's lock is held for the first two calls; install knows no package.
cat >"$work/apt-get" <<SH
#!/bin/sh
n=\$(cat "$work/calls" 2>/dev/null || echo 0); echo \$((n + 1)) >"$work/calls"
if [ "\$n" -lt 2 ]; then echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 42 (apt-get)" >&2; exit 100; fi
case "\$*" in *install*) echo "Reading package lists..."; echo "E: Unable to locate package cmake" >&2; exit 100 ;; esac
SH
printf '#!/bin/sh\nexit 1\n' >"$work/dpkg-query"
printf '#!/bin/sh\n"$@"\n' >"$work/sudo"
chmod +x "$work/apt-get" "$work/dpkg-query" "$work/sudo"
run() { PATH="$work:$PATH" TMPDIR="$work" TILETRAY_APT_LOCK_POLL=1 "$@" "$root/dev" setup 2>"$work/err" && bad "setup succeeded"; true; }

run env TILETRAY_APT_LOCK_WAIT=30
grep -q "apt is busy" "$work/err" || bad "no word about the wait: $(cat "$work/err")"
[ "$(cat "$work/calls")" = 4 ] || bad "apt-get ran $(cat "$work/calls") times, not 2 waits + update + install"
last="$(grep -v "installing:\|apt is busy" "$work/err")"
[ "$(printf '%s\n' "$last" | wc -l)" = 1 ] || bad "more than one line on failure: $last"
grep -q "apt-get install failed: E: Unable to locate package cmake.*try: " <<<"$last" || bad "$last"
grep -q "Reading package lists" "$work"/tiletray-apt.* || bad "apt's output is not kept"

rm "$work/calls"
run env TILETRAY_APT_LOCK_WAIT=0
grep -q "apt is still busy.*try: " "$work/err" || bad "a lock held too long: $(cat "$work/err")"
echo ok
