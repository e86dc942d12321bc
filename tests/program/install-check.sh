#!/usr/bin/env bash
# Installs the program's component into a scratch root and validates what a
# desktop needs: the program, the desktop entry, the icon and the AppStream data.
#   install-check.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d "${QUORVEL_TEST_TMP:-/tmp}/install.XXXXXX")
trap 'rm -rf "$root"' EXIT

DESTDIR="$root" cmake --install "$build" --prefix /usr --component app >/dev/null
id=org.quorvel.Quorvel
fail() { echo "install-check: $*" >&2; exit 1; }

[ -x "$root/usr/bin/quorvel" ] || fail "usr/bin/quorvel missing or not executable"
desktop="$root/usr/share/applications/$id.desktop"
metainfo="$root/usr/share/metainfo/$id.metainfo.xml"
icon="$root/usr/share/icons/hicolor/256x256/apps/$id.png"
[ -f "$desktop" ] || fail "desktop entry missing"
[ -f "$metainfo" ] || fail "metainfo missing"
[ -f "$icon" ] || fail "icon missing"
file_type=$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')
[ "$file_type" = 89504e470d0a1a0a ] || fail "icon is not a PNG"

desktop-file-validate "$desktop"
grep -qx "Exec=quorvel" "$desktop" || fail "desktop entry does not start quorvel"
grep -qx "Icon=$id" "$desktop" || fail "desktop entry names another icon"
appstreamcli validate --no-net "$metainfo"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo names another entry"
echo "install-check: ok"
