#!/usr/bin/env bash
# Runs an IPP printer on 127.0.0.1 for the tests, inside the test's network
# namespace. It keeps every document it accepts in DIR/jobs.
#
#   scripts/peers/ippeveprinter.sh DIR PORT [--busy] FORMATS [MAKE MODEL]
#
# FORMATS is the comma-separated list of document formats it accepts; MAKE
# and MODEL are what it reports of itself. With --busy, printing a job takes
# as long as the file DIR/hold exists (40 s at most), and the printer refuses
# other jobs as busy meanwhile: a test creates the file, prints a job of its
# own and frees the printer by removing it. The printer insists on a system
# message bus: with QUORLANE_AVAHI_BUS set (the test's own avahi-daemon, see
# scripts/peers/avahi.sh) it uses that bus and is advertised through DNS-SD;
# otherwise a private bus is started first, its process id written to DIR/pids
# for the caller to stop with the printer.
set -euo pipefail
usage="usage: $0 DIR PORT [--busy] FORMATS [MAKE MODEL]"
[[ $# -ge 3 ]] || { echo "$usage" >&2; exit 2; }
dir="$1" port="$2"
shift 2
busy=0
if [[ "$1" == --busy ]]; then
  busy=1
  shift
fi
[[ $# -eq 1 || $# -eq 3 ]] || { echo "$usage" >&2; exit 2; }
formats="$1"
identity=(-f "$formats")
if [[ $# -eq 3 ]]; then
  # A printer of that make and model. Like a real one of its kind, it takes a
  # job that names no format as its first format instead of guessing from the
  # first bytes. (ippeveprinter appends its own defaults for these attributes;
  # the first of each, ours, is the one it goes by.)
  {
    printf 'ATTR text printer-make-and-model "%s"\n' "$3"
    printf 'ATTR mimeMediaType document-format-supported %s\n' "$formats"
    printf 'ATTR mimeMediaType document-format-default %s\n' "${formats%%,*}"
  } > "$dir/attributes.conf"
  identity=(-a "$dir/attributes.conf")
fi
source "$(dirname "$0")/lib.sh"
peers_require_programs ippeveprinter.sh ippeveprinter dbus-daemon
peers_require_loopback_only ippeveprinter.sh

# DIR/ssl holds the certificate it makes for ipps, which it announces next
# to ipp and which a client finding it through DNS-SD prefers.
mkdir -p "$dir/jobs" "$dir/ssl"
announce=(-r off)
if [[ -n "${QUORLANE_AVAHI_BUS:-}" ]]; then
  export DBUS_SYSTEM_BUS_ADDRESS="$QUORLANE_AVAHI_BUS"
  announce=()
else
  peers_write_bus_config "$dir/bus.conf" "$dir/bus.sock"
  dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid >> "$dir/pids"
  export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus.sock"
fi

# Without a print command the printer stays busy after each job and refuses
# the next one; this one returns at once, or once DIR/hold is gone.
if (( busy )); then
  printf '#!/bin/sh\nfor i in $(seq 400); do [ -e "%s/hold" ] || exit 0; sleep 0.1; done\n' "$dir" > "$dir/print-command"
else
  printf '#!/bin/sh\nexit 0\n' > "$dir/print-command"
fi
chmod 755 "$dir/print-command"

exec ippeveprinter -n localhost -p "$port" -d "$dir/jobs" -k -K "$dir/ssl" -c "$dir/print-command" \
  "${announce[@]}" "${identity[@]}" "Quorlane Test Printer"
