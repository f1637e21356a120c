#!/usr/bin/env bash
# Runs one test of the sanitizer build: REPORTS COMMAND [ARG...]. Sanitizer
# reports of the test and of every program it starts land in REPORTS (the
# test's log_path); any report fails the test, even one from a child whose
# exit status or standard error the test does not look at.
set -uo pipefail
reports=$1
shift
run() {
  rm -rf "$reports"
  mkdir -p "$reports"
  "$@"
  status=$?
  found=$(find "$reports" -type f -size +0 | sort)
}
# LeakSanitizer's own tracer can crash while it stops the threads at exit (a
# thread of a library ending just then); then no leak check ran, so the
# report says nothing of the code: the test runs once more and that run counts.
tracer_crash_only() {
  local report
  [ -n "$found" ] || return 1
  for report in $found; do
    grep -q 'Tracer caught signal' "$report" || return 1
    grep -q 'LeakSanitizer has encountered a fatal error' "$report" || return 1
    grep -q 'ERROR: \(Address\|Undefined\|Leak\)Sanitizer: [a-z]' "$report" && return 1
  done
  return 0
}
run "$@"
if tracer_crash_only; then
  echo "=== LeakSanitizer's tracer crashed at exit (no leak check ran): the test runs again ===" >&2
  run "$@"
fi
if [ -n "$found" ]; then
  for report in $found; do
    echo "=== sanitizer report $(basename "$report") ===" >&2
    cat "$report" >&2
  done
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
