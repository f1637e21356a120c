#!/usr/bin/env bash
# Exactly-once delivery (one two-phase transaction per ticket group) against
# the autocommit walk it replaced, on the same workload and machine: builds
# bench/delivery_bench from this tree and from the commit before the change
# (VANTRO_BASELINE), runs them in turns and prints statements, transactions
# and milliseconds per item, with the ratio of the medians.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
baseline=${VANTRO_BASELINE:-a5a9787}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
rounds=${VANTRO_BENCH_ROUNDS:-3}
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

old_src="$work/baseline-src"
if [ ! -d "$old_src" ]; then
  git -C "$here" worktree add --detach "$old_src" "$baseline" >/dev/null 2>&1
fi
# The baseline keeps the relay fixture among its tests.
sed 's|"testkit/relay_fixture.h"|"tests/relay/relay_fixture.h"|' "$here/bench/delivery_bench.cpp" >"$old_src/bench/delivery_bench.cpp"
grep -q delivery_bench "$old_src/bench/CMakeLists.txt" \
  || printf '\nadd_executable(delivery_bench delivery_bench.cpp)\ntarget_link_libraries(delivery_bench PRIVATE vantro_relay vantro_testsupport)\n' >>"$old_src/bench/CMakeLists.txt"

build() { # source folder, build folder
  [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" -j2 --target delivery_bench >/dev/null
}
build "$old_src" "$work/baseline"
build "$here" "$work/current"
cmake --build "$work/current" -j2 --target vantro-test-servers >/dev/null

# The baseline's tests reach the server on the default port: a private server
# whose configuration, given as the client's FIREBIRD, makes its port the default.
servers_env=$(mktemp)
"$work/current/testkit/vantro-test-servers" --env "$servers_env" &
servers=$!
trap 'kill $servers 2>/dev/null; wait $servers 2>/dev/null; rm -f "$servers_env"' EXIT
for _ in $(seq 200); do [ -s "$servers_env" ] && break; sleep 0.1; done
baseline_firebird=$(sed -n 's/^VANTRO_DB_CONFIG=//p' "$servers_env")

results=$(mktemp)
for ((round = 1; round <= rounds; ++round)); do
  for items in 20 1000; do
    n=$([ "$items" -eq 20 ] && echo 5 || echo 1)
    echo "autocommit $(FIREBIRD=$baseline_firebird LANG=pt_BR.UTF-8 "$work/baseline/bench/delivery_bench" "$items" "$n" 2>/dev/null)" >>"$results"
    echo "exactly-once $(LANG=pt_BR.UTF-8 "$work/current/bench/delivery_bench" "$items" "$n" 2>/dev/null)" >>"$results"
  done
done
python3 - "$results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    way, items, statements, transactions, ms = line.split()
    rows.setdefault((way, int(items)), []).append((int(statements), int(transactions), float(ms)))
print(f"{'items':>6} {'strategy':<13} {'statements':>10} {'transactions':>12} {'ms/item':>8}")
for items in (20, 1000):
    for way in ("autocommit", "exactly-once"):
        runs = rows[(way, items)]
        print(f"{items:>6} {way:<13} {runs[-1][0]:>10} {runs[-1][1]:>12} {statistics.median(r[2] for r in runs):>8.3f}")
    ratio = statistics.median(r[2] for r in rows[('autocommit', items)]) / statistics.median(r[2] for r in rows[('exactly-once', items)])
    print(f"{items:>6} {'autocommit / exactly-once':<27} {ratio:>28.2f}x")
PY
rm -f "$results"
