#!/usr/bin/env bash
# Unpacks Debian's LPRng into DEST/lprng for the LPD tests. Installing it
# would remove the CUPS client packages it conflicts with, so it is only
# downloaded and unpacked, never installed. Does nothing when already there.
#
#   scripts/peers/fetch-lprng.sh DEST
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 DEST" >&2; exit 2; }
target="$1/lprng"
[[ -x "$target/usr/sbin/lpd" ]] && exit 0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"  # apt's download user must be able to write here
(cd "$work" && apt-get download -q lprng >/dev/null)
mkdir -p "$target"
dpkg-deb -x "$work"/lprng_*.deb "$target"
