#!/usr/bin/env bash
# Soak test: the program in service mode (vantro-interface --no-window)
# through a compressed dinner service on servers of its own: a private
# Firebird server holding both databases, a private CUPS scheduler, and three
# simulated ESC/POS network printers (receipts, kitchens 1 and 2; kitchen 3 is
# the kitchen monitor). Twenty phones write at least 10,000 items and 500 bill
# requests into the handheld database over MINUTES (default 15; fewer scale
# the counts down), one table at a time each, opening and closing tables in
# the back office as they go. During the run:
#   at 15 % the program is killed (SIGKILL) right after it logged something,
#           so in the middle of relaying, and restarted 2 s later;
#   at 25 % the database server (both databases) is killed and restarted
#           10 s later;
#   at 40 % a lull: the phones wait until nothing is pending or queued;
#   at 60 % kitchen printer 1 refuses connections for a minute (MINUTES/15 of
#           one, at least 10 s).
# Then every item must be once in the main database and once where its slot
# sends it (its kitchen ticket, or the kitchen monitor), every bill once on a
# receipt. A copy headed "*** REIMPRESSAO ***" is one the program marked as
# possibly printed before (after a failed or interrupted send): it counts as
# the ticket when it is the only copy and is reported as a marked reprint
# otherwise; two unmarked copies are a duplicate. A write the phone could not
# confirm (the server died under it) counts only when it arrived.
#
# Memory, descriptors and threads of the program are sampled every 10 s (the
# plot) and compared between two quiet moments of the same process, the
# restarted one: the lull after warm-up, and the end once the last table is
# served. Warm-up includes the first database outage: on its first error the
# Firebird client opens its message file and keeps it for good (one
# descriptor), which is no leak. Quiet means nothing pending in the handheld database and nothing
# waiting in the print queue for 15 s; each figure is the median of three
# samples a second apart. Goals: nothing lost or doubled, no bill twice,
# resident memory grows at most 5 %, descriptors and threads end where they
# began (+0), the program ends cleanly on SIGTERM.
#
#   bash scripts/soak.sh [MINUTES]
#   bash scripts/soak.sh --day [MINUTES]
#
# --day runs a restaurant's 12-hour day in MINUTES (default 60: an hour is 5
# minutes), its pace against the dinner's (10,000 items in 15 minutes):
#   hour 1      dinner pace; the program killed at 2.5 %, the database server
#               at 4 %; at its end the lull and the baseline sample
#   hours 2-3   lunch rush, three times the pace
#   hours 4-7   slow afternoon, 0.3 times; kitchen printer 1 refuses at 45 %
#   hours 8-9   dinner rush, three times the pace
#   hours 10-11 evening, dinner pace
#   hour 12     slow, 0.3 times; then the end sample
# 1.375 dinners' worth in all. Eight kitchen screens (light socket clients
# paired with the installation's code) show kitchen 3's station: each
# answers the heartbeat and acknowledges ("visto") every card it gets as a
# page does, and one in eight bumps each card after a random 1-6 s cook. The
# times report and its CSV (last 30 days) are asked every minute. 20,000
# cards from before the history kept are written at the start, and the
# display's pruner removes them as the service runs (at each start of the
# program). Further goals: resident memory grows at most 3 % from the first
# hour's end to the last; every card of the rushes on all eight screens,
# p95 from the phone's commit returning to the card at a screen <= 100 ms
# (over every screen); every report request answered; no old card left.
#
# The last line is the result; the exit status is not 0 when a goal is missed:
#   soak: N items, N bills, N lost, N duplicated, memory +N %, descriptors +N, threads +N
# (a day adds ", p95 card ms N")
#
# VANTRO_BUILD_DIR  build folder (default build: RelWithDebInfo, made when missing);
#                   a sanitizer build (build-asan) also fails on any sanitizer report
# VANTRO_SOAK_WORK  the run's folder: installation, program logs, samples (default BUILD/soak)
# VANTRO_SOAK_PLOT  the SVG plot (default docs/soak.svg; a day's docs/soak-day.svg)
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
profile=() title=soak minutes=15 figure=soak
if [ "${1:-}" = --day ]; then
  profile=(--day) title="day soak" minutes=60 figure=soak-day
  shift
fi
minutes=${1:-$minutes}
build=${VANTRO_BUILD_DIR:-$here/build}
work=${VANTRO_SOAK_WORK:-$build/soak}
plot=${VANTRO_SOAK_PLOT:-$here/docs/$figure.svg}

bash "$here/scripts/setup.sh" >&2
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantro-soak >&2

reports=
if grep -q '^VANTRO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
  # A quarantine of freed memory would grow the resident size by itself: off.
  reports=$(cd "$build" && pwd)/soak-sanitizer-reports
  rm -rf "$reports" && mkdir -p "$reports"
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:quarantine_size_mb=0:log_path=$reports/report"
  export UBSAN_OPTIONS="halt_on_error=1:print_summary=1:log_path=$reports/report"
  export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
  export VANTRO_SANITIZER_REPORTS=$reports
fi

status=0
"$build/testkit/soak/vantro-soak" --work "$work" --minutes "$minutes" "${profile[@]}" >&2 || status=$?
if [ -n "$reports" ] && [ -n "$(find "$reports" -type f -size +0)" ]; then
  find "$reports" -type f -size +0 -exec cat {} + >&2
  [ "$status" -eq 0 ] && status=1
fi
if [ -s "$work/samples.csv" ]; then
  mkdir -p "$(dirname "$plot")"
  cards=()
  [ -s "$work/cards.csv" ] && cards=("$work/cards.csv")
  python3 "$here/testkit/soak/plot_samples.py" "$work/samples.csv" "$work/events.csv" "$plot" \
    "vantro-interface --no-window through a $minutes-minute $title" "${cards[@]}" >&2
  echo "plot: $plot; logs and samples: $work" >&2
fi
if [ -s "$work/result.txt" ]; then
  cat "$work/result.txt"
else
  echo "soak: did not run to the end (status $status), see $work"
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
