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

source "$(dirname "$0")/lib.sh"
peers_require_programs snmpd.sh /usr/sbin/snmpd snmpget
peers_require_loopback_only snmpd.sh

mkdir -p "$dir"
# -C: only the test's configuration; -I -host: no host-resources modules, so
# the test's own hrDeviceDescr is the one that answers.
SNMP_PERSISTENT_DIR="$dir" /usr/sbin/snmpd -f -C -c "$conf" -I -host -M /dev/null -m "" -Lf "$dir/snmpd.log" \
  -p "$dir/snmpd.pid" udp:161 </dev/null >/dev/null 2>&1 &
pid=$!

# Ready when it answers a request for sysName on loopback.
peers_await snmpd.sh "$dir/snmpd.log" 100 "$pid" \
  env MIBS= snmpget -M /dev/null -m "" -v1 -c public -t 0.1 -r 0 127.0.0.1 1.3.6.1.2.1.1.5.0
