#!/usr/bin/env bash
# The kitchen display benchmark, this tree beside the code before
# (VANTRO_BASELINE, default 2cfabcb, built in a worktree under build-bench/):
# the real program of each build on private servers, 8 kitchen screens and 2
# pass boards in headless Chromium (bench/display_bench.py, this tree's),
# run in turns (VANTRO_BENCH_ROUNDS, default 2) with SAMPLES (default 100)
# orders each in all. Each run prints its table (this tree's with the way of
# a card split into steps); then p50/p95/max of both side by side, with the
# load average.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-2cfabcb}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
rounds=${VANTRO_BENCH_ROUNDS:-2}
samples=${1:-100}
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

old_src="$work/baseline-src"
[ -d "$old_src" ] || git -C "$here" worktree add --detach "$old_src" "$baseline" >/dev/null 2>&1
build() { # source folder, build folder
  [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" -j2 --target vantro-interface vantro-waiter vantro-demo-db vantro-test-servers >/dev/null
}
build "$old_src" "$work/baseline"
build "$here" "$work/current"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
per_round=$(((samples + rounds - 1) / rounds))
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  echo "before, round $round:"
  LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/display_bench.py" "$work/baseline" "$old_src" "$per_round" \
    --raw "$results" before
  echo "after, round $round:"
  LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/display_bench.py" "$work/current" "$here" "$per_round" \
    --raw "$results" after
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/bench/side_by_side.py" "$results" "kitchen display" "$baseline"
