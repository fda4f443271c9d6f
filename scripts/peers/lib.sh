# Shared by the peer start-up scripts; sourced, not run.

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
