#!/usr/bin/env bash
# Runs a command inside a new network namespace that has only loopback, so no
# packet of a test, a peer or the application can leave this machine.
# Broadcasts (255.255.255.255) and multicasts (224.0.0.0/4) are routed to lo
# with source 127.0.0.1, so discovery traffic stays inside the namespace too.
#
#   scripts/netns-run.sh CMD [ARG...]
#   scripts/netns-run.sh --per-test CMD [ARG...]
#   scripts/netns-run.sh --as-user CMD [ARG...]
#
# --per-test is how every test program is started: inside a namespace already
# (make test), the program gets a new one of its own, so programs running side
# by side never take each other's ports or hear each other's announcements.
# Started by hand outside any namespace, it makes one all the same: a test
# program's discovery broadcasts must never reach the machine's own network.
#
# Making the namespace takes root (sudo). --as-user runs CMD as the user who
# asked, once the namespace is set up: `make run SANDBOX=on` starts the
# application so, and the files it writes in the user's folders stay the
# user's. The user is the one sudo came from (SUDO_UID and SUDO_GID); root
# that did not come through sudo stays root, and is told so.
set -euo pipefail
fresh=0
as_user=0
while [[ "${1:-}" == --per-test || "${1:-}" == --as-user ]]; do
  [[ "$1" == --per-test ]] && fresh=1
  [[ "$1" == --as-user ]] && as_user=1
  shift
done
[[ $# -gt 0 ]] || { echo "usage: $0 [--per-test] [--as-user] CMD [ARG...]" >&2; exit 2; }

if [[ "${QUORLANE_IN_NETNS:-}" != 1 || $fresh == 1 ]]; then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then
    if ! command -v sudo >/dev/null; then
      if [[ $as_user == 1 ]]; then
        echo "netns-run: make run SANDBOX=on needs sudo, and the right to use it, to make the private network namespace before it runs the program as you; sudo is not installed here" >&2
      else
        echo "netns-run: making the private network namespace needs root: run this as root, or install sudo and get the right to use it" >&2
      fi
      exit 1
    fi
    sudo_cmd=(sudo --preserve-env)
  fi
  flags=()
  [[ $as_user == 0 ]] || flags=(--as-user)
  exec "${sudo_cmd[@]}" unshare --net -- env QUORLANE_IN_NETNS=1 "$0" "${flags[@]}" "$@"
fi

ip link set lo up
ip link set lo multicast on
ip route add 224.0.0.0/4 dev lo src 127.0.0.1
ip route add 255.255.255.255/32 dev lo src 127.0.0.1
# Nothing but loopback may exist here; refuse to run otherwise.
others=$(ip -o link show | awk -F': ' '{print $2}' | grep -v '^lo$' || true)
if [[ -n "$others" ]]; then
  echo "netns-run: unexpected interfaces in the namespace: $others" >&2
  exit 1
fi
if [[ $as_user == 1 && -n "${SUDO_UID:-}" && "${SUDO_UID}" != 0 ]]; then
  gid="${SUDO_GID:-$SUDO_UID}"
  groups=(--clear-groups)
  getent passwd "$SUDO_UID" >/dev/null && groups=(--init-groups)
  exec setpriv --reuid="$SUDO_UID" --regid="$gid" "${groups[@]}" -- "$@"
fi
if [[ $as_user == 1 ]]; then
  echo "netns-run: started by root, not through sudo from your own account: the program runs as root, and what it writes belongs to root" >&2
fi
exec "$@"
