#!/usr/bin/env bash
# Builds (when needed) and runs bench/wakeup_bench: phone-to-ticket latency
# of the event-woken relay beside the timer-only one (VANTRO_SAMPLES, default
# 100: about 8 minutes, the timer side waits up to 5 s per sample), then the
# window's longest event-loop stall with the cycle on the window's thread
# beside the relay's own thread, the same for a permission or promotion
# choice clicked while the server is frozen. Each run starts and stops its
# own private Firebird server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" >/dev/null
build=${VANTRO_BUILD_DIR:-$here/build-bench/current}
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target wakeup_bench >/dev/null
LANG=pt_BR.UTF-8 "$build/bench/wakeup_bench" latency "${VANTRO_SAMPLES:-100}" 2>/dev/null
LANG=pt_BR.UTF-8 "$build/bench/wakeup_bench" stall 2>/dev/null
