#!/usr/bin/env bash
# Starts snmpd for tests, inside the private network namespace only.
#
#   scripts/peers/snmpd.sh DIR CONF
#
# DIR holds its state (SNMP_PERSISTENT_DIR), log and pid file; CONF is the
# agent configuration the test wrote (community, system group, the values the
# discovery reads). snmpd listens on udp:161 without an address, so SNMP
# broadcasts inside the namespace reach it. Prints snmpd's process id once it
# answers; the caller stops it by that id.
set -euo pipefail
[[ $# -eq 2 ]] || { echo "usage: $0 DIR CONF" >&2; exit 2; }
dir=$1 conf=$2

others=$(ip -o link show | awk -F': ' '{print $2}' | grep -v '^lo$' || true)
if [[ -n "$others" ]]; then
  echo "snmpd.sh: refusing to start outside a loopback-only namespace ($others)" >&2
  exit 1
fi

mkdir -p "$dir"
# -C: only the test's configuration; -I -host: no host-resources modules, so
# the test's own hrDeviceDescr is the one that answers.
SNMP_PERSISTENT_DIR="$dir" /usr/sbin/snmpd -f -C -c "$conf" -I -host -M /dev/null -m "" -Lf "$dir/snmpd.log" \
  -p "$dir/snmpd.pid" udp:161 </dev/null >/dev/null 2>&1 &
pid=$!

# Ready when it answers a request for sysName on loopback.
for _ in $(seq 1 100); do
  if MIBS= snmpget -M /dev/null -m "" -v1 -c public -t 0.1 -r 0 127.0.0.1 1.3.6.1.2.1.1.5.0 >/dev/null 2>&1; then
    echo "$pid"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.05
done
echo "snmpd.sh: snmpd did not start; log:" >&2
cat "$dir/snmpd.log" >&2 || true
kill "$pid" 2>/dev/null || true
exit 1
