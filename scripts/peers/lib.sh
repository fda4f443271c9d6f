# Shared by the peer start-up scripts; sourced, not run.

# peers_require_programs NAME PROGRAM...: exits with 127, the shell's "not
# found", when a program the peer needs is not installed; the tests skip then,
# and fail on any other way a peer does not start.
peers_require_programs() {
  local name=$1 program
  shift
  for program in "$@"; do
    if ! command -v "$program" >/dev/null 2>&1 && [[ ! -x "$program" ]]; then
      echo "$name: $program is not installed" >&2
      exit 127
    fi
  done
}

# Refuses to go on unless loopback is the only interface, so no daemon a test
# starts can reach a real network.
peers_require_loopback_only() {
  local others
  others=$(ip -o link show | awk -F': ' '{print $2}' | grep -v '^lo$' || true)
  if [[ -n "$others" ]]; then
    echo "$1: refusing to start outside a loopback-only namespace ($others)" >&2
    exit 1
  fi
}

# peers_await NAME LOG TRIES "PIDS" CHECK...: runs CHECK until it succeeds,
# then prints PIDS and exits 0. Gives up after TRIES attempts 50 ms apart, or
# as soon as the first of PIDS has died; then prints LOG, stops PIDS and exits 1.
peers_await() {
  local name=$1 log=$2 tries=$3 pids=$4
  shift 4
  local first=${pids%% *}
  for _ in $(seq 1 "$tries"); do
    if "$@" >/dev/null 2>&1; then
      echo "$pids"
      exit 0
    fi
    kill -0 "$first" 2>/dev/null || break
    sleep 0.05
  done
  echo "$name: did not start; log:" >&2
  cat "$log" >&2 || true
  # shellcheck disable=SC2086
  kill $pids 2>/dev/null || true
  exit 1
}

# peers_write_bus_config FILE SOCKET: a private system message bus that
# listens on SOCKET and lets every local client own names and talk freely.
peers_write_bus_config() {
  cat > "$1" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_requested_reply="true" send_type="method_return"/>
    <allow send_requested_reply="true" send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
}
