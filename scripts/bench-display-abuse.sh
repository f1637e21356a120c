#!/usr/bin/env bash
# The kitchen display under misbehaving clients (bench/display_abuse.py),
# this tree beside the code before it refused them (VANTRO_BASELINE, default
# fb9b0fb, built in a worktree under build-bench/), one after the other;
# VANTRO_IDLE_SECONDS (default 120) is how long each heartbeat window lasts.
# Each run starts and stops its own private servers and browsers.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-fb9b0fb}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
idle=${VANTRO_IDLE_SECONDS:-120}
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

old_src="$work/baseline-abuse-src"
if [ ! -d "$old_src" ]; then
  git -C "$here" worktree add --detach "$old_src" "$baseline" >/dev/null 2>&1
fi

build() { # source folder, build folder
  [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" -j2 --target vantro-interface vantro-waiter vantro-demo-db vantro-test-servers >/dev/null
}
build "$old_src" "$work/baseline-abuse"
build "$here" "$work/current"

for way in baseline-abuse current; do
  echo "== $way (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  # The browser rig and the clients are this tree's: only the program differs.
  LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/display_abuse.py" "$work/$way" "$here" "$idle"
done
