#!/usr/bin/env bash
# Listens on 127.0.0.1:PORT like a printer's raw port, inside the test's
# network namespace, and keeps each connection's bytes in a file of its own
# in DIR/jobs.
#
#   scripts/peers/raw-listener.sh DIR PORT
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 DIR PORT" >&2; exit 2; }
dir="$1" port="$2"
source "$(dirname "$0")/lib.sh"
peers_require_programs raw-listener.sh socat
peers_require_loopback_only raw-listener.sh
mkdir -p "$dir/jobs"
cat > "$dir/keep-job" <<KEEP
#!/bin/sh
exec cat > "$dir/jobs/job.\$(date +%s%N).\$\$"
KEEP
chmod 755 "$dir/keep-job"
exec socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" "EXEC:$dir/keep-job"
