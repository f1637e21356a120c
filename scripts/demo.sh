#!/usr/bin/env bash
# Sets the machine up, builds the program and starts it on a demo installation
# while a simulated waiter places orders and asks for bills. The databases and
# printer queues live on a Firebird server and a CUPS scheduler of the demo's
# own, started here and stopped at the end; the machine's servers are left
# alone. Without a display it runs on a virtual X server and saves a
# screenshot every few seconds.
#
#   bash scripts/demo.sh
#   bash scripts/demo.sh --check   without a display, on a fresh installation
#                                  under the build folder: fails unless within
#                                  VANTRO_DEMO_SECONDS (default 60) /saude
#                                  answers, a card reaches /cozinha, a kitchen
#                                  ticket and a bill receipt are printed
#                                  (demo/check_demo.py); stops once they are
#
# VANTRO_DEMO_ROOT   installation root (default /var/tmp/vantro-demo; made when missing)
# VANTRO_DEMO_EVERY  seconds between the waiter's rounds (default 15)
# VANTRO_DEMO_SECONDS  stop after this many seconds (default: when the program closes, or Ctrl-C)
# VANTRO_BUILD_DIR   build folder (default build)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
check=
[ "${1:-}" = --check ] && check=1
bash "$here/scripts/setup.sh"
build=${VANTRO_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantro-interface vantro-waiter vantro-demo-db vantro-test-servers

# On a sanitizer build the leaks of system libraries that the tests suppress
# (the Firebird client's, CUPS's) are suppressed here too; any other report
# still ends the demo's tools with an error.
if grep -q '^VANTRO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
fi

root=${VANTRO_DEMO_ROOT:-/var/tmp/vantro-demo}
if [ -n "$check" ]; then
  unset DISPLAY
  root=$build/demo-check
  rm -rf "$root"
fi
mkdir -p "$root"
root=$(cd "$root" && pwd)
output=$root/output
shots=$output/screenshots
export LANG=pt_BR.UTF-8 # the regional formats of the restaurants' machines

started=()
servers= servers_env=
# SIGTERM first; whatever still runs after the given seconds (default 3) is killed.
stop() {
  kill -TERM "$1" 2>/dev/null || return 0
  for _ in $(seq $((${2:-3} * 10))); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
stop_all() {
  trap - EXIT INT TERM
  # Newest first: the program goes before the X server it draws on.
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do stop "${started[i]}"; done
  # The program's close handler stops the web server; a killed program cannot.
  [ -f "$root/webserver/apache_stop.sh" ] && sh "$root/webserver/apache_stop.sh"
  # The servers go last, given time to stop theirs.
  [ -n "$servers" ] && stop "$servers" 30
  [ -n "$servers_env" ] && rm -f "$servers_env"
  echo "demo stopped; printed output stays in $output"
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# The demo's own database server and printer scheduler.
servers_env=$(mktemp /tmp/vantro-demo-servers.XXXXXX)
rm -f "$servers_env" # written whole once the servers answer
"$build/testkit/vantro-test-servers" --env "$servers_env" &
servers=$!
for _ in $(seq 300); do [ -s "$servers_env" ] && break; kill -0 "$servers" 2>/dev/null || break; sleep 0.1; done
[ -s "$servers_env" ] || { echo "the demo's Firebird server and CUPS scheduler did not start"; exit 1; }
set -a; . "$servers_env"; set +a # VANTRO_DB_SERVER, CUPS_SERVER
bash "$here/demo/make_demo_root.sh" --root "$root" --tools "$build/demo" --server "$VANTRO_DB_SERVER"

if [ -z "${DISPLAY:-}" ]; then
  mkdir -p "$shots"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$output/xvfb.display" 2>"$output/xvfb.log" &
  started+=($!)
  for _ in $(seq 100); do [ -s "$output/xvfb.display" ] && break; sleep 0.1; done
  [ -s "$output/xvfb.display" ] || { echo "the virtual X server did not start, see $output/xvfb.log"; exit 1; }
  export DISPLAY=:$(head -n 1 "$output/xvfb.display")
  (
    while sleep 5; do
      xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/latest.tmp" 2>/dev/null \
        && cp "$shots/latest.tmp" "$shots/screen-$(date +%H%M%S).png" && mv "$shots/latest.tmp" "$shots/latest.png"
      ls -1t "$shots"/screen-*.png | tail -n +61 | xargs -r rm -f # the last five minutes
    done
  ) &
  started+=($!)
  echo "no display: running on virtual display $DISPLAY; screenshots every 5 s in $shots"
fi

every=${VANTRO_DEMO_EVERY:-15}
[ -n "$check" ] && every=${VANTRO_DEMO_EVERY:-5}
"$build/demo/vantro-waiter" --root "$root" --every "$every" >"$output/waiter.log" 2>&1 &
started+=($!)
"$build/app/vantro-interface" --root "$root" &
program=$!
started+=($program)
# The kitchen display (kitchen 3 is the kitchen monitor): the pairing code
# is made when the program starts.
monitor_port=$(head -n 1 "$root/bares/PortaMonitor.ini" 2>/dev/null | tr -dc '0-9' || true) # no file: the default
monitor_port=${monitor_port:-8090}
for _ in $(seq 100); do [ -s "$root/monitor-pairing.conf" ] && break; sleep 0.1; done
monitor_code=$(cat "$root/monitor-pairing.conf" 2>/dev/null || echo "(see the window)")
cat <<INFO
vantro-interface is running on $root (pid $program).
  kitchen display (kitchen 3): open http://127.0.0.1:$monitor_port/parear?codigo=$monitor_code
                               once in a browser (pairs it), then http://127.0.0.1:$monitor_port/cozinha/3;
                               keys 1-9 bump a card, arrows select, Enter bumps, - recalls, 0 all-day counts
  kitchen tickets (kitchen 1) and bill receipts: $output/VANTRO_COZINHA.out and VANTRO_CAIXA.out (PDF; read with pdftotext -layout)
  kitchen 2 (port path):                         $output/cozinha2-porta.txt
  kitchen 3 (kitchen monitor) and the databases: $build/demo/vantro-waiter --root $root --show
  simulated waiter's log:                        $output/waiter.log
Close the window or press Ctrl-C to stop.
INFO
if [ -n "$check" ]; then
  /usr/bin/python3 "$here/demo/check_demo.py" "$monitor_port" "$root" "${VANTRO_DEMO_SECONDS:-60}" || exit 1
elif [ -n "${VANTRO_DEMO_SECONDS:-}" ]; then
  for _ in $(seq "$VANTRO_DEMO_SECONDS"); do kill -0 "$program" 2>/dev/null || break; sleep 1; done
else
  wait "$program" || true
fi
