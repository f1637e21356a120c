#!/usr/bin/env bash
# Phone commit -> kitchen ticket measured from outside the program, this tree
# beside the code before (VANTRO_BASELINE, default 2cfabcb, built in a
# worktree under build-bench/): bench/ticket_bench (this tree's) runs the
# real program of each build (vantro-interface --no-window) on an
# installation of its own, kitchen 1 on a port path, and times each ticket
# from the phone's commit returning to the ticket file closed (inotify). The
# two run in turns (VANTRO_BENCH_ROUNDS, default 3) with VANTRO_SAMPLES
# (default 60) samples each in all; p50/p95/max of each are printed with the
# load average.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-2cfabcb}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
rounds=${VANTRO_BENCH_ROUNDS:-3}
samples=${VANTRO_SAMPLES:-60}
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

old_src="$work/baseline-src"
[ -d "$old_src" ] || git -C "$here" worktree add --detach "$old_src" "$baseline" >/dev/null 2>&1
build() { # source folder, build folder, targets
  local source=$1 folder=$2; shift 2
  [ -f "$folder/CMakeCache.txt" ] || cmake -S "$source" -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$folder" -j2 --target "$@" >/dev/null
}
build "$old_src" "$work/baseline" vantro-interface
build "$here" "$work/current" ticket_bench vantro-interface

results=$(mktemp)
trap 'rm -f "$results"' EXIT
per_round=$(((samples + rounds - 1) / rounds))
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  for way in before after; do
    program=$work/current/app/vantro-interface
    [ "$way" = before ] && program=$work/baseline/app/vantro-interface
    LANG=pt_BR.UTF-8 "$work/current/bench/ticket_bench" "$program" "$per_round" 2>/dev/null | sed "s/^/$way /" >>"$results"
  done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/bench/side_by_side.py" "$results" "phone -> ticket, seen from outside" "$baseline"
