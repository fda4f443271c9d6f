#!/usr/bin/env bash
# Installs the built programs, their resources and the desktop entry under
# $DESTDIR$PREFIX (default /usr/local): bin/quorlane and bin/qfpext,
# share/quorlane/resources (where the programs look next to bin/), the entry
# in share/applications and its icon. Run by `make install` after the build;
# BUILD names the build folder (default build).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-build}"
[[ "$build" = /* ]] || build="$here/$build"
root="${DESTDIR:-}${PREFIX:-/usr/local}"

for program in quorlane qfpext; do
  [[ -x "$build/bin/$program" ]] || { echo "install: $build/bin/$program is not built" >&2; exit 1; }
done
install -d "$root/bin" "$root/share/quorlane" "$root/share/applications" "$root/share/icons/hicolor/scalable/apps"
install -m 755 "$build/bin/quorlane" "$build/bin/qfpext" "$root/bin/"
rm -rf "$root/share/quorlane/resources"
cp -R "$here/resources" "$root/share/quorlane/resources"
rm -f "$root/share/quorlane/resources/quorlane.desktop"
install -m 644 "$here/resources/quorlane.desktop" "$root/share/applications/quorlane.desktop"
install -m 644 "$here/resources/images/icon-120.svg" "$root/share/icons/hicolor/scalable/apps/quorlane.svg"
# The desktop finds the entry's types and link schemes through its cache;
# a staged install (DESTDIR) leaves that to the package.
if [[ -z "${DESTDIR:-}" ]] && command -v update-desktop-database >/dev/null; then
  update-desktop-database "$root/share/applications" || true
fi
echo "installed under $root"
