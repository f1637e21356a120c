#!/usr/bin/env bash
# Builds (when needed) and runs the kitchen display benchmark: the real
# program on private servers, 8 kitchen screens and 2 pass boards in headless
# Chromium; prints a table.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" >/dev/null
build=${VANTRO_BUILD_DIR:-$here/build-bench}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target vantro-interface vantro-waiter vantro-demo-db vantro-test-servers >/dev/null
LANG=pt_BR.UTF-8 /usr/bin/python3 "$here/bench/display_bench.py" "$build" "$here" "${1:-100}"
