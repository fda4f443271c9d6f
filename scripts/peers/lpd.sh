#!/usr/bin/env bash
# Runs the LPD server unpacked by fetch-lprng.sh on 127.0.0.1 for the tests,
# inside the test's network namespace, with the queue QUEUE (or the queues of
# a comma-separated list, as a print server has). Every job's data file is
# copied by its queue's filter into DIR/out, one file "job.QUEUE.*" per job.
#
#   scripts/peers/lpd.sh DIR PORT QUEUE LPRNG_ROOT
#
# The server reads only /etc/lprng, so it runs in a private mount namespace
# where /etc is overlaid and /etc/lprng holds this run's configuration.
set -euo pipefail
[[ $# -eq 4 ]] || { echo "usage: $0 DIR PORT QUEUE LPRNG_ROOT" >&2; exit 2; }
dir="$1" port="$2" queue="$3" root="$4"
source "$(dirname "$0")/lib.sh"
# LPRng is unpacked by fetch-lprng.sh, not installed; without it there is no lpd.
peers_require_programs lpd.sh "$root/usr/sbin/lpd" unshare
peers_require_loopback_only lpd.sh

# The server drops to its own user: what it writes must be open to it.
IFS=, read -r -a queues <<< "$queue"
mkdir -p "$dir/etc" "$dir/spool" "$dir/out" "$dir/overlay/upper" "$dir/overlay/work"
chmod 755 "$dir"
chmod 777 "$dir/spool" "$dir/out"
cat > "$dir/etc/lpd.conf" <<CONF
lpd_listen_port=$port
unix_socket_path=off
printcap_path=/etc/lprng/printcap
lpd_printcap_path=/etc/lprng/printcap
lockfile=$dir/lpd.lock
CONF
echo "DEFAULT ACCEPT" > "$dir/etc/lpd.perms"
: > "$dir/etc/printcap"
for q in "${queues[@]}"; do
  mkdir -p "$dir/spool/$q"
  chmod 777 "$dir/spool/$q"
  cat > "$dir/filter-$q" <<FILTER
#!/bin/sh
cat > "$dir/out/job.$q.\$(date +%s%N).\$\$"
FILTER
  chmod 755 "$dir/filter-$q"
  echo "$q:sd=$dir/spool/$q:lp=/dev/null:if=$dir/filter-$q:sh:mx=0" >> "$dir/etc/printcap"
done

exec unshare --mount --propagation private -- sh -c '
  mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/overlay/upper,workdir=$1/overlay/work" /etc &&
  mkdir -p /etc/lprng && mount --bind "$1/etc" /etc/lprng &&
  exec "$2/usr/sbin/lpd" -F' lpd "$dir" "$root"
