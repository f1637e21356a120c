#!/usr/bin/env bash
# The kitchen's times report on a year of 1,000 items a day, this tree beside
# the code before (VANTRO_BASELINE, default 91bcdd1, built in a worktree under
# build-bench/): bench/times_bench (this tree's source, built against each)
# generates the same year on a private Firebird server of its own, then the
# two run their rounds in turns (VANTRO_ROUNDS, default 10): /tempos and
# /tempos.csv through the display's server, the report's parts in process,
# and the display thread's longest answer while a report runs. p50/p95/max
# of each are printed with the load average; the two years' pages must be
# the same, byte for byte.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-91bcdd1}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
rounds=${VANTRO_ROUNDS:-10}
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

old_src="$work/times-baseline-src"
[ -d "$old_src" ] || git -C "$here" worktree add --detach "$old_src" "$baseline" >/dev/null 2>&1
cp "$here/bench/times_bench.cpp" "$old_src/bench/times_bench.cpp" # the same bench on the code before
build() { # source folder, build folder
  [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" -j2 --target times_bench >/dev/null
}
build "$old_src" "$work/times-baseline"
build "$here" "$work/current"

results=$(mktemp)
trap 'rm -f "$results"' EXIT
pages="$work/times-pages" # kept: the two pages, to compare when they differ
mkdir -p "$pages"
LANG=pt_BR.UTF-8 python3 - "$work/times-baseline/bench/times_bench" "$work/current/bench/times_bench" "$pages" \
  "$rounds" >"$results" <<'PY'
import os, subprocess, sys
before, after, pages, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
ways = {}
for way, program in (("before", before), ("after", after)):
    ways[way] = subprocess.Popen([program, os.path.join(pages, way + ".html")], stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)


def relay(way, end, fault):
    """Prints the bench's lines up to `end`."""
    for line in iter(ways[way].stdout.readline, end + "\n"):
        if not line:
            sys.exit(f"{way}: {fault}")
        print(way, line.strip())


for way in ways:
    relay(way, "ready", "the bench did not start")
with open("/proc/loadavg") as f:
    print("load average at the start:", " ".join(f.read().split()[:3]))
for _ in range(rounds):
    for way, process in ways.items():
        process.stdin.write("round\n")
        process.stdin.flush()
        relay(way, "done", "the bench ended early")
with open("/proc/loadavg") as f:
    print("load average at the end:", " ".join(f.read().split()[:3]))
for way, process in ways.items():
    process.stdin.close()
    if process.wait() != 0:
        sys.exit(f"{way}: a request failed")
PY
grep -E '^load|summaries of' "$results"
python3 "$here/bench/side_by_side.py" "$results" "" "$baseline"
if cmp -s "$pages/before.html" "$pages/after.html"; then
  echo "the year's page: the same, byte for byte, as the code before's ($(stat -c %s "$pages/after.html") bytes)"
else
  echo "the year's page DIFFERS from the code before's: $pages/before.html, $pages/after.html"
  exit 1
fi
