#!/usr/bin/env bash
# Kitchen display latency: the real program on private servers, 8 kitchen
# screens, 2 pass boards and the expo in headless Chromium. This tree beside
# the code before (VANTRO_BASELINE, default 2cfabcb: before the cooking
# states, allergy alerts, rush, expo and estimates; built in a worktree under
# build-bench/), in turns (VANTRO_BENCH_ROUNDS, default 2), SAMPLES in all
# per side (default 100); both run this tree's bench/display_bench.py, which
# times the state changes only where the program has them. Prints one table.
#
# With --scale [SECONDS] (default 60): 50 screens (8 in Chromium, 42 light
# socket clients) over kitchens 1 to 4 while phones commit 20 orders a
# second (bench/display_scale.py), one round per side by default; the
# table's counts (cards lost among them) follow, per round.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-2cfabcb}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
bench=display_bench.py
if [ "${1-}" = --scale ]; then
  bench=display_scale.py
  shift
  rounds=${VANTRO_BENCH_ROUNDS:-1}
  amount=${1:-60}
else
  rounds=${VANTRO_BENCH_ROUNDS:-2}
  amount=$(((${1:-100} + rounds - 1) / rounds))
fi
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

old_src="$work/baseline-display-src"
if [ ! -d "$old_src" ]; then
  git -C "$here" worktree add --detach "$old_src" "$baseline" >/dev/null 2>&1
fi

build() { # source folder, build folder
  [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" -j2 --target vantro-interface vantro-waiter vantro-demo-db vantro-test-servers >/dev/null
}
build "$old_src" "$work/baseline-display"
build "$here" "$work/current"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  VANTRO_BENCH_RAW=1 LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/$bench" "$work/baseline-display" \
    "$old_src" "$amount" | sed 's/^/before /' >>"$results"
  VANTRO_BENCH_RAW=1 LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/$bench" "$work/current" "$here" \
    "$amount" | sed 's/^/after /' >>"$results"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$results" "$baseline" <<'PY'
import sys
samples = {}
counts = {}
for line in open(sys.argv[1]):
    way, kind, measure, value = line.split()
    if kind == "sample":
        samples.setdefault((way, measure), []).append(float(value))
    elif kind == "count":
        counts.setdefault(measure, {}).setdefault(way, []).append(value)
def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]
measures = []
for way, measure in samples:
    if measure not in measures:
        measures.append(measure)
print("| measure | code | samples | p50 ms | p95 ms | max ms |")
print("|---|---|---|---|---|---|")
for measure in measures:
    for way, label in (("before", "before (%s)" % sys.argv[2]), ("after", "after")):
        values = samples.get((way, measure))
        if values:
            print("| %s | %s | %d | %.1f | %.1f | %.1f |" % (measure.replace("_", " "), label, len(values),
                  percentile(values, 50), percentile(values, 95), max(values)))
if counts:
    print()
    print("| count (per round) | before (%s) | after |" % sys.argv[2])
    print("|---|---|---|")
    for measure, ways in counts.items():
        print("| %s | %s | %s |" % (measure.replace("_", " "), " / ".join(ways.get("before", [])),
                                    " / ".join(ways.get("after", []))))
PY
