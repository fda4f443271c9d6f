# Shared by the peer scripts: source it, then call the checks.

# Peers bind loopback addresses only, and only inside the tests' private
# network namespace (scripts/netns-run.sh), where lo is the one interface.
require_loopback_namespace() {
  if ip -o link show | awk -F': ' '{print $2}' | grep -qv '^lo$'; then
    echo "refusing to start outside a loopback-only network namespace" >&2
    exit 1
  fi
}
