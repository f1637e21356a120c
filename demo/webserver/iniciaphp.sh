#!/bin/sh
# Starts the demo web server for the phones: a static server on loopback at
# the port of bares/PortaServerWeb.ini. Launched detached by the program, so
# it may run while a server is already up; then only a changed port restarts it.
here=$(cd "$(dirname "$0")" && pwd)
port=$(head -n 1 "$here/../bares/PortaServerWeb.ini" 2>/dev/null | tr -d '\r\n ')
case "$port" in '' | *[!0-9]*) port=80 ;; esac
pidfile="$here/webserver.pid"
if [ -f "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null; then
  [ "$(cat "$here/webserver.port" 2>/dev/null)" = "$port" ] && exit 0
  sh "$here/apache_stop.sh"
fi
setsid python3 -m http.server "$port" --bind 127.0.0.1 --directory "$here/htdocs" \
  >"$here/webserver.log" 2>&1 </dev/null &
echo $! >"$pidfile"
echo "$port" >"$here/webserver.port"
