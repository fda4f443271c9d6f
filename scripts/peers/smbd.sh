#!/usr/bin/env bash
# Runs smbd on 127.0.0.1:PORT for the tests, inside the test's network
# namespace, with two printer shares:
#   "laser"   USER may print to; every job's file is copied into DIR/out
#   "locked"  USER may not use
# USER logs in with PASSWORD. smbd needs a Unix account for USER: it gets one
# in a private mount namespace, where a copy of /etc/passwd holding USER is
# bind-mounted over the real one.
#
#   scripts/peers/smbd.sh DIR PORT USER PASSWORD [NAMES] [guest]
#
# NAMES, a file of one share name a line, adds a printer share USER may use
# under each name, as a server that names its shares oddly would (an empty
# NAMES adds none). "guest" lets anyone log in as a guest and list the
# shares, as an office server does; printing still takes USER's login.
#
# Stopping this script (SIGTERM) stops smbd and the helpers it started.
set -euo pipefail
[[ $# -ge 4 && $# -le 6 ]] || { echo "usage: $0 DIR PORT USER PASSWORD [NAMES] [guest]" >&2; exit 2; }
dir="$1" port="$2" user="$3" password="$4" names="${5:-}" guest="${6:-}"
if [[ "$guest" == guest ]]; then
  guest_settings=$'  map to guest = bad user\n  restrict anonymous = 0\n  guest account = nobody'
else
  guest_settings=$'  map to guest = never\n  restrict anonymous = 2'
fi
command -v smbd >/dev/null || { echo "smbd is not installed" >&2; exit 127; }
source "$(dirname "$0")/lib.sh"
peers_require_loopback_only smbd.sh

mkdir -p "$dir"/{private,lock,state,cache,pid,ncalrpc,spool,out,etc}
# smbd runs the print command as USER, who must reach these.
chmod 755 "$dir"
chmod 1777 "$dir/spool"
chmod 777 "$dir/out"

cp /etc/passwd "$dir/etc/passwd"
echo "$user:x:4242:65534:Quorlane test user:/nonexistent:/usr/sbin/nologin" >> "$dir/etc/passwd"
printf 'laser:\nlocked:\n' > "$dir/printcap"

cat > "$dir/smb.conf" <<CONF
[global]
  workgroup = QTESTGROUP
  netbios name = QTESTSRV
  server role = standalone server
  smb ports = $port
  interfaces = lo
  bind interfaces only = yes
  disable netbios = yes
  passdb backend = tdbsam:$dir/private/passdb.tdb
  private dir = $dir/private
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/pid
  ncalrpc dir = $dir/ncalrpc
  log file = $dir/log.%m
$guest_settings
  load printers = no
  printing = bsd
  printcap name = $dir/printcap
  lpq command = /bin/true
  lprm command = /bin/true
  lppause command = /bin/true
  lpresume command = /bin/true

[laser]
  path = $dir/spool
  printable = yes
  valid users = $user
  print command = /bin/cp %s $dir/out/ ; /bin/rm -f %s

[locked]
  path = $dir/spool
  printable = yes
  valid users = nobody-else
  print command = /bin/rm -f %s
CONF

if [[ -n "$names" ]]; then
  while IFS= read -r name; do
    printf '\n[%s]\n  path = %s\n  printable = yes\n  valid users = %s\n  print command = /bin/rm -f %%s\n' \
      "$name" "$dir/spool" "$user" >> "$dir/smb.conf"
  done < "$names"
fi

# In a session of its own: when smbd ends it signals its whole process group,
# which must not be the test's.
setsid unshare --mount --propagation private -- sh -c '
  mount --bind "$1/etc/passwd" /etc/passwd &&
  printf "%s\n%s\n" "$3" "$3" | smbpasswd -c "$1/smb.conf" -s -a "$2" >/dev/null &&
  exec smbd --foreground --no-process-group --debug-stdout -s "$1/smb.conf"' smbd "$dir" "$user" "$password" &
pid=$!

stop() {
  # smbd starts helpers (RPC servers, the print queue daemon) that do not end
  # with it; each leaves its process id in the pid directory.
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for file in "$dir"/pid/*.pid; do
    helper=$(cat "$file" 2>/dev/null || true)
    [[ "$helper" =~ ^[0-9]+$ && "$helper" -gt 1 ]] && kill "$helper" 2>/dev/null || true
  done
  exit 0
}
trap stop TERM INT
wait "$pid"
