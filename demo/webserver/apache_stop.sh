#!/bin/sh
# Stops the demo web server started by iniciaphp.sh.
here=$(cd "$(dirname "$0")" && pwd)
pidfile="$here/webserver.pid"
[ -f "$pidfile" ] || exit 0
kill "$(cat "$pidfile")" 2>/dev/null
rm -f "$pidfile" "$here/webserver.port"
