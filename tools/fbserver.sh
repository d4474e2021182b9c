#!/usr/bin/env bash
# Starts or stops a Firebird server for the tests that need one:
#   tools/fbserver.sh start <state-dir>    tools/fbserver.sh stop <state-dir>
# The server gets a root folder, security database, lock folder and a loopback
# address and port of its own (127.0.0.2, which the program does not take for
# this computer) and a SYSDBA password generated for this run, so it never
# touches an installed server. <state-dir>/state tells the tests how to reach it.
# Port and address are set in its firebird.conf: the server binds to 127.0.0.2
# only (given with -p, the port would make it listen on every interface).
#   tools/fbserver.sh halt <state-dir>     tools/fbserver.sh resume <state-dir>
# end the server process and start it again on the same port with its
# databases, as an outage of the server looks to the programs connected to it.
set -euo pipefail

action=${1:-}
dir=${2:-}
[ -n "$action" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop|halt|resume <state-dir>" >&2; exit 2; }

fbroot=/usr/lib/x86_64-linux-gnu/firebird/3.0
server_bin=/usr/sbin/firebird
system_security=/var/lib/firebird/3.0/system/security3.fdb

halt() {
  if [ -f "$dir/pid" ]; then
    pid=$(cat "$dir/pid")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$dir/pid"
  fi
}

stop() {
  halt
  rm -f "$dir/state"   # holds the password
}

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.2/$1") 2>/dev/null; }

# Runs the server of the private root; it takes address and port from its firebird.conf.
launch() {
  local port=$1
  FIREBIRD="$dir/root" FIREBIRD_LOCK="$dir/lock" \
    setpriv --reuid=firebird --regid=firebird --init-groups \
    "$server_bin" >>"$dir/server.log" 2>&1 &
  echo $! > "$dir/pid"

  for _ in $(seq 1 200); do
    port_in_use "$port" && return 0
    kill -0 "$(cat "$dir/pid")" 2>/dev/null || { cat "$dir/server.log" >&2; return 1; }
    sleep 0.1
  done
  echo "server did not start" >&2
  cat "$dir/server.log" >&2
  return 1
}

resume() {
  [ -f "$dir/state" ] || { echo "no test server to resume in $dir" >&2; exit 1; }
  port=$(sed -n 's/^port=//p' "$dir/state")
  halt
  launch "$port" || { stop; exit 1; }
  echo "Firebird test server on 127.0.0.2/$port again (pid $(cat "$dir/pid"))"
}

start() {
  [ "$(id -u)" = 0 ] || { echo "the test server must be started as root" >&2; exit 1; }
  [ -x "$server_bin" ] || { echo "firebird3.0-server is not installed" >&2; exit 1; }
  stop
  rm -rf "$dir/root" "$dir/data" "$dir/lock"
  mkdir -p "$dir/root" "$dir/data" "$dir/lock"
  : > "$dir/server.log"

  # Private root: the installed engine files, our own configuration and security database.
  for f in UDF intl lib plugins firebird.msg plugins.conf fbtrace.conf fbintl.conf; do
    [ -e "$fbroot/$f" ] && ln -s "$fbroot/$f" "$dir/root/$f"
  done
  cp "$system_security" "$dir/security3.fdb"

  port=
  for _ in $(seq 1 50); do
    candidate=$((20000 + RANDOM % 40000))
    if ! port_in_use "$candidate"; then port=$candidate; break; fi
  done
  [ -n "$port" ] || { echo "no free port" >&2; exit 1; }

  cat > "$dir/root/firebird.conf" <<CONF
RemoteBindAddress = 127.0.0.2
RemoteServicePort = $port
SecurityDatabase = $dir/security3.fdb
CONF
  cat > "$dir/root/databases.conf" <<CONF
security.db = $dir/security3.fdb
{
	RemoteAccess = false
}
CONF

  password=$(head -c 64 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 24)
  # Set the password with the server not yet running, through the embedded engine
  # reading our root, so the change goes to our security database.
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$password" \
    | FIREBIRD="$dir/root" isql-fb -q -user SYSDBA "$dir/security3.fdb" >/dev/null

  chown -R firebird:firebird "$dir/data" "$dir/lock" "$dir/security3.fdb"
  chmod 0770 "$dir/data" "$dir/lock"
  chmod 0660 "$dir/security3.fdb"
  # The server's user must reach the data folder through the build tree.
  p=$dir
  while [ "$p" != "/" ]; do chmod o+x "$p" 2>/dev/null || true; p=$(dirname "$p"); done

  launch "$port" || { stop; exit 1; }

  umask 077
  printf 'port=%s\npassword=%s\ndatadir=%s\n' "$port" "$password" "$dir/data" > "$dir/state"
  echo "Firebird test server on 127.0.0.2/$port (pid $(cat "$dir/pid"))"
}

case "$action" in
  start) start ;;
  stop) stop; rm -rf "$dir/data" "$dir/lock"; echo "Firebird test server stopped" ;;
  halt) halt; echo "Firebird test server halted" ;;
  resume) resume ;;
  *) echo "usage: $0 start|stop|halt|resume <state-dir>" >&2; exit 2 ;;
esac
