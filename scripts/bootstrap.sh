#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent: when
# everything is present it only asks dpkg and returns.
#
# Package lists live in scripts/packages/*.list, one package per line, so each
# area of the code names what it needs without touching this script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

packages=()
for list in "$here"/packages/*.list; do
  while read -r name _; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    packages+=("$name")
  done < "$list"
done

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "bootstrap: installing ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

# Daemon packages run their init scripts on install, which would start them in
# the machine's own network namespace. Keep every service from starting while
# we install; the tests start what they need inside a private namespace.
policy=/usr/sbin/policy-rc.d
saved=""
if [[ -e "$policy" ]]; then saved="$(mktemp)"; "${sudo_cmd[@]}" cp -p "$policy" "$saved"; fi
restore() {
  if [[ -n "$saved" ]]; then "${sudo_cmd[@]}" mv "$saved" "$policy"; else "${sudo_cmd[@]}" rm -f "$policy"; fi
}
trap restore EXIT
printf '#!/bin/sh\nexit 101\n' | "${sudo_cmd[@]}" tee "$policy" >/dev/null
"${sudo_cmd[@]}" chmod 755 "$policy"

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
