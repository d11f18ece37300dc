#!/usr/bin/env bash
# Packs the build as a Debian package, unpacks it into a scratch root, validates its desktop
# entry and metainfo, and runs the unpacked game headless.
set -euo pipefail
build="$1"
work="$(mktemp -d "${TMPDIR:-/tmp}/tiletray-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
bad() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; bad "cpack"; }
deb=("$work"/out/tiletray_*_*.deb)
[ -f "${deb[0]}" ] || bad "no tiletray_<version>_<arch>.deb in $(ls "$work/out")"
[ "$(basename "${deb[0]}")" = "tiletray_$(dpkg-deb -f "${deb[0]}" Version)_$(dpkg --print-architecture).deb" ] ||
  bad "package name $(basename "${deb[0]}")"
# dpkg-shlibdeps found the libraries the game links.
dpkg-deb -f "${deb[0]}" Depends | grep -q 'libsdl2-2.0-0' || bad "Depends lacks SDL: $(dpkg-deb -f "${deb[0]}" Depends)"

root="$work/root"
dpkg -x "${deb[0]}" "$root"
for f in usr/games/tiletray usr/share/games/tiletray/config/build.json \
  usr/share/icons/hicolor/{48x48,128x128,256x256}/apps/tiletray.png \
  usr/share/icons/hicolor/scalable/apps/tiletray.svg usr/share/man/man6/tiletray.6.gz; do
  [ -s "$root/$f" ] || bad "missing /$f"
done
zcat "$root/usr/share/man/man6/tiletray.6.gz" | grep -q 'headless' || bad "the man page lacks the options"
desktop-file-validate "$root"/usr/share/applications/*.desktop || bad "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml || bad "appstreamcli validate"

# The unpacked game reads its assets beside itself, under the scratch root.
env -u TILETRAY_ASSETS "$root/usr/games/tiletray" --headless --frames 10 --data-dir "$work/data" ||
  bad "the installed game did not run"
echo "ok: $(basename "${deb[0]}")"
