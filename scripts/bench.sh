#!/usr/bin/env bash
# Builds (when needed) and runs the poll cycle benchmark against a private
# Firebird server that it starts and stops: statements and wall time per cycle of both kitchen walks,
# side by side, as a table. The 200 x 50 reference cycles take a few minutes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" >/dev/null
build=${VANTRO_BUILD_DIR:-$here/build-bench}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target relay_bench >/dev/null
LANG=pt_BR.UTF-8 "$build/bench/relay_bench"
