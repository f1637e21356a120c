#!/usr/bin/env bash
# Kitchen display latency: the real program on private servers, 8 kitchen
# screens, 2 pass boards and the expo in headless Chromium. This tree beside
# the code before (VANTRO_BASELINE, default 2cfabcb: before the cooking
# states, allergy alerts, rush, expo and estimates; built in a worktree under
# build-bench/), in turns (VANTRO_BENCH_ROUNDS, default 2), SAMPLES in all
# per side (default 100); both run this tree's bench/display_bench.py, which
# times the state changes only where the program has them. Prints one table.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-2cfabcb}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
rounds=${VANTRO_BENCH_ROUNDS:-2}
samples=${1:-100}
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
per_round=$(((samples + rounds - 1) / rounds))
echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  VANTRO_BENCH_RAW=1 LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/display_bench.py" "$work/baseline-display" \
    "$old_src" "$per_round" | sed 's/^/before /' >>"$results"
  VANTRO_BENCH_RAW=1 LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/display_bench.py" "$work/current" "$here" \
    "$per_round" | sed 's/^/after /' >>"$results"
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
/usr/bin/python3 - "$results" "$baseline" <<'PY'
import sys
samples = {}
for line in open(sys.argv[1]):
    way, kind, measure, ms = line.split()
    if kind == "sample":
        samples.setdefault((way, measure), []).append(float(ms))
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
PY
