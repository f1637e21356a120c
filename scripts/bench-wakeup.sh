#!/usr/bin/env bash
# Phone-to-ticket latency of the event-woken relay, this tree beside the code
# before the change (VANTRO_BASELINE, default fc628b3, built in a worktree
# under build-bench/): both build bench/wakeup_bench from this tree's source,
# run in turns (VANTRO_BENCH_ROUNDS, default 4) with VANTRO_SAMPLES (default
# 100) samples each in all, and the p50/p95/max of each (nearest rank) are
# printed with the load average. Then, unless VANTRO_SIDE_BY_SIDE_ONLY=1, this tree's event-woken
# relay beside the timer-only one (the timer side waits up to 5 s per sample,
# about 8 minutes), and the window's longest event-loop stall with the cycle
# on the window's thread beside the relay's own thread, the same for a
# permission or promotion choice clicked while the server is frozen. Each run
# starts and stops its own private Firebird server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-fc628b3}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
rounds=${VANTRO_BENCH_ROUNDS:-4}
samples=${VANTRO_SAMPLES:-100}
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

old_src="$work/baseline-wakeup-src"
if [ ! -d "$old_src" ]; then
  git -C "$here" worktree add --detach "$old_src" "$baseline" >/dev/null 2>&1
fi
cp "$here/bench/wakeup_bench.cpp" "$old_src/bench/wakeup_bench.cpp"

build() { # source folder, build folder
  [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" -j2 --target wakeup_bench >/dev/null
}
build "$old_src" "$work/baseline-wakeup"
build "$here" "$work/current"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
per_round=$(((samples + rounds - 1) / rounds))
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  LANG=pt_BR.UTF-8 "$work/baseline-wakeup/bench/wakeup_bench" event "$per_round" 2>/dev/null | sed 's/^/before /' >>"$results"
  LANG=pt_BR.UTF-8 "$work/current/bench/wakeup_bench" event "$per_round" 2>/dev/null | sed 's/^/after /' >>"$results"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/bench/side_by_side.py" "$results" "phone -> ticket, event-woken relay" "$baseline"
[ "${VANTRO_SIDE_BY_SIDE_ONLY:-0}" = 1 ] && exit 0
LANG=pt_BR.UTF-8 "$work/current/bench/wakeup_bench" latency "$samples" 2>/dev/null
LANG=pt_BR.UTF-8 "$work/current/bench/wakeup_bench" stall 2>/dev/null
