#!/usr/bin/env bash
# Builds (when needed) and runs bench/times_bench: the kitchen's times report
# on a year of 1,000 items a day (generated on a private Firebird server that
# it starts and stops), from every row as before beside from the days'
# summaries, their figures compared; through the display's server; and how
# long the display's thread keeps a request waiting while a report runs
# (VANTRO_ROUNDS, default 5).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" >/dev/null
build=${VANTRO_BUILD_DIR:-$here/build-bench/current}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target times_bench >/dev/null
LANG=pt_BR.UTF-8 "$build/bench/times_bench" "${VANTRO_ROUNDS:-5}" 2>/dev/null
