#!/usr/bin/env bash
# Runs dovecot's IMAP server for tests, inside the test's network namespace:
# plain IMAP (with STARTTLS) on 127.0.0.1:PORT and implicit TLS on
# 127.0.0.1:TLSPORT, with the certificate CERT and its key KEY. USER logs in
# with PASSWORD; mail lives in DIR/home/USER/Maildir. Seed it with
#   doveadm -c DIR/dovecot.conf save -u USER -m MAILBOX < MESSAGE
#
#   scripts/peers/dovecot.sh DIR PORT TLSPORT USER PASSWORD CERT KEY
#
# Stopping this script (SIGTERM) stops dovecot and its helpers.
set -euo pipefail
[[ $# -eq 7 ]] || { echo "usage: $0 DIR PORT TLSPORT USER PASSWORD CERT KEY" >&2; exit 2; }
dir="$1" port="$2" tlsport="$3" user="$4" password="$5" cert="$6" key="$7"
source "$(dirname "$0")/lib.sh"
peers_require_programs dovecot.sh /usr/sbin/dovecot doveadm
peers_require_loopback_only dovecot.sh

# Mail belongs to nobody; dovecot's own users must reach the folders.
mkdir -p "$dir"/{run,state,home}
chmod 755 "$dir" "$dir/state" "$dir/home"
chown 65534:65534 "$dir/home"
cp "$cert" "$dir/server.crt"
cp "$key" "$dir/server.key"
chmod 600 "$dir/server.key"
printf '%s:{PLAIN}%s\n' "$user" "$password" > "$dir/users"
chmod 644 "$dir/users"

cat > "$dir/dovecot.conf" <<CONF
instance_name = quorlane-test-$port
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/dovecot.log
protocols = imap
listen = 127.0.0.1
ssl = yes
ssl_cert = <$dir/server.crt
ssl_key = <$dir/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login
auth_failure_delay = 0
first_valid_uid = 1
mail_location = maildir:~/Maildir
namespace inbox {
  inbox = yes
  separator = /
}
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/users
}
userdb {
  driver = static
  args = uid=65534 gid=65534 home=$dir/home/%u
}
service imap-login {
  inet_listener imap {
    address = 127.0.0.1
    port = $port
  }
  inet_listener imaps {
    address = 127.0.0.1
    port = $tlsport
    ssl = yes
  }
}
service anvil {
  chroot =
}
service imap-login {
  chroot =
}
CONF

/usr/sbin/dovecot -F -c "$dir/dovecot.conf" </dev/null >>"$dir/dovecot.log" 2>&1 &
pid=$!
echo "$pid" > "$dir/pids"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT TERM INT
for _ in $(seq 1 200); do
  if (exec 3<>"/dev/tcp/127.0.0.1/$tlsport") 2>/dev/null; then break; fi
  kill -0 "$pid" 2>/dev/null || { cat "$dir/dovecot.log" >&2; exit 1; }
  sleep 0.05
done
wait "$pid"
