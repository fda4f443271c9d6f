#!/usr/bin/env bash
# Starts a private D-Bus system bus and avahi-daemon for tests, inside the
# private network namespace only.
#
#   scripts/peers/avahi.sh DIR
#
# The bus listens on DIR/bus; clients reach it with
# DBUS_SYSTEM_BUS_ADDRESS=unix:path=DIR/bus (avahi-publish, ippeveprinter and
# the program under test alike). avahi-daemon runs in a mount namespace of its
# own with a private tmpfs on /run, since its pid file path is fixed. Prints
# "AVAHI_PID DBUS_PID" once the daemon runs; the caller stops both by id.
set -euo pipefail
[[ $# -eq 1 ]] || { echo "usage: $0 DIR" >&2; exit 2; }
dir=$(realpath -m "$1")
source "$(dirname "$0")/lib.sh"
peers_require_programs avahi.sh avahi-daemon avahi-publish dbus-daemon dbus-send
peers_require_loopback_only avahi.sh
mkdir -p "$dir"

peers_write_bus_config "$dir/dbus.conf" "$dir/bus"

cat > "$dir/avahi-daemon.conf" <<CONF
[server]
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
ratelimit-interval-usec=0
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
CONF

export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus"
rm -f "$dir/bus"
dbus-daemon --config-file="$dir/dbus.conf" --nofork </dev/null >"$dir/dbus.log" 2>&1 &
dbus_pid=$!
for _ in $(seq 1 100); do [[ -S "$dir/bus" ]] && break; sleep 0.02; done

unshare -m --propagation private sh -c \
  'mount -t tmpfs tmpfs /run && exec avahi-daemon -f "$1" --no-drop-root --no-chroot --no-rlimits --no-proc-title' \
  sh "$dir/avahi-daemon.conf" </dev/null >"$dir/avahi.log" 2>&1 &
avahi_pid=$!

# Running when the daemon's server state is 2 (running).
avahi_running() {
  [[ "$(dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState \
          2>/dev/null | awk '/int32/ {print $2}')" == 2 ]]
}
peers_await avahi.sh "$dir/avahi.log" 100 "$avahi_pid $dbus_pid" avahi_running
