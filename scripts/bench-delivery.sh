#!/usr/bin/env bash
# Cost per relayed item, side by side on the same workload and machine:
#   autocommit    the walk that committed every statement on its own
#                 (VANTRO_AUTOCOMMIT, default a5a9787);
#   before        exactly-once delivery before statements were kept prepared
#                 and batched per group (VANTRO_BASELINE, default fc628b3);
#   now           this tree.
# Builds bench/delivery_bench (this tree's) against each, runs them in turns,
# rounds interleaved, and prints statements, prepares, transactions and the
# median milliseconds per item, with the ratios and the load average.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
autocommit=${VANTRO_AUTOCOMMIT:-a5a9787}
baseline=${VANTRO_BASELINE:-fc628b3}
work=${VANTRO_BENCH_DIR:-$here/build-bench}
rounds=${VANTRO_BENCH_ROUNDS:-3}
bash "$here/scripts/setup.sh" >/dev/null
mkdir -p "$work"

# An earlier tree with this tree's benchmark in it.
source_of() { # name, commit
  local src="$work/$1-src"
  [ -d "$src" ] || git -C "$here" worktree add --detach "$src" "$2" >/dev/null 2>&1
  if [ -f "$src/testkit/relay_fixture.h" ]; then
    cp "$here/bench/delivery_bench.cpp" "$src/bench/delivery_bench.cpp"
  else # the relay fixture was among the tests then, its databases one level down
    sed -e 's|"testkit/relay_fixture.h"|"tests/relay/relay_fixture.h"|' -e 's|relay\.datasets|relay.db.datasets|g' \
      "$here/bench/delivery_bench.cpp" >"$src/bench/delivery_bench.cpp"
  fi
  grep -q delivery_bench "$src/bench/CMakeLists.txt" \
    || printf '\nadd_executable(delivery_bench delivery_bench.cpp)\ntarget_link_libraries(delivery_bench PRIVATE vantro_relay vantro_testsupport)\n' >>"$src/bench/CMakeLists.txt"
  echo "$src"
}

build() { # source folder, build folder
  [ -f "$2/CMakeCache.txt" ] || cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$2" -j2 --target delivery_bench >/dev/null
}
build "$(source_of autocommit "$autocommit")" "$work/autocommit"
build "$(source_of before "$baseline")" "$work/before"
build "$here" "$work/current"
cmake --build "$work/current" -j2 --target vantro-test-servers >/dev/null

# The autocommit tree's tests reach the server on the default port: a private
# server whose configuration, given as the client's FIREBIRD, makes its port
# the default. The later trees start private servers of their own.
servers_env=$(mktemp)
"$work/current/testkit/vantro-test-servers" --env "$servers_env" &
servers=$!
trap 'kill $servers 2>/dev/null; wait $servers 2>/dev/null; rm -f "$servers_env"' EXIT
for _ in $(seq 200); do [ -s "$servers_env" ] && break; sleep 0.1; done
autocommit_firebird=$(sed -n 's/^VANTRO_DB_CONFIG=//p' "$servers_env")

results=$(mktemp)
echo "load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
for ((round = 1; round <= rounds; ++round)); do
  for items in 20 1000; do
    n=$([ "$items" -eq 20 ] && echo 5 || echo 1)
    echo "autocommit $(FIREBIRD=$autocommit_firebird LANG=pt_BR.UTF-8 "$work/autocommit/bench/delivery_bench" "$items" "$n" 2>/dev/null)" >>"$results"
    echo "before $(LANG=pt_BR.UTF-8 "$work/before/bench/delivery_bench" "$items" "$n" 2>/dev/null)" >>"$results"
    echo "now $(LANG=pt_BR.UTF-8 "$work/current/bench/delivery_bench" "$items" "$n" 2>/dev/null)" >>"$results"
  done
done
echo "load at end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$results" <<'PY'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    way, items, statements, prepares, transactions, ms = line.split()
    rows.setdefault((way, int(items)), []).append((int(statements), int(prepares), int(transactions), float(ms)))
ways = ("autocommit", "before", "now")
print(f"{'items':>6} {'strategy':<11} {'statements':>10} {'prepares':>9} {'transactions':>12} {'ms/item':>8}  runs")
median = lambda way, items: statistics.median(r[3] for r in rows[(way, items)])
for items in (20, 1000):
    for way in ways:
        runs = rows[(way, items)]
        print(f"{items:>6} {way:<11} {runs[-1][0]:>10} {runs[-1][1]:>9} {runs[-1][2]:>12} {median(way, items):>8.3f}  "
              + " ".join(f"{r[3]:.3f}" for r in runs))
    print(f"{items:>6} autocommit / now {median('autocommit', items) / median('now', items):.2f}x, "
          f"before / now {median('before', items) / median('now', items):.2f}x")
PY
rm -f "$results"
