#!/usr/bin/env bash
# Runs an IPP printer on 127.0.0.1 for the tests, inside the test's network
# namespace. It keeps every document it accepts in DIR/jobs.
#
#   scripts/peers/ippeveprinter.sh DIR PORT FORMATS
#
# FORMATS is the comma-separated list of document formats it accepts. The
# printer insists on a system message bus, so a private one is started first;
# its process id is written to DIR/pids for the caller to stop with the printer.
set -euo pipefail
[[ $# -eq 3 ]] || { echo "usage: $0 DIR PORT FORMATS" >&2; exit 2; }
dir="$1" port="$2" formats="$3"
command -v ippeveprinter >/dev/null || { echo "ippeveprinter is not installed" >&2; exit 127; }
source "$(dirname "$0")/lib.sh"
peers_require_loopback_only ippeveprinter.sh

mkdir -p "$dir/jobs"
peers_write_bus_config "$dir/bus.conf" "$dir/bus.sock"
dbus-daemon --config-file="$dir/bus.conf" --fork --print-pid >> "$dir/pids"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus.sock"

# Without a print command the printer stays busy after each job and refuses
# the next one; this one returns at once.
printf '#!/bin/sh\nexit 0\n' > "$dir/print-command"
chmod 755 "$dir/print-command"

exec ippeveprinter -n localhost -p "$port" -d "$dir/jobs" -k -c "$dir/print-command" -f "$formats" -r off \
  "Quorlane Test Printer"
