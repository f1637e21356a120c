#!/usr/bin/env bash
# Runs one test of the sanitizer build: REPORTS COMMAND [ARG...]. Sanitizer
# reports of the test and of every program it starts land in REPORTS (the
# test's log_path); any report fails the test, even one from a child whose
# exit status or standard error the test does not look at.
set -uo pipefail
reports=$1
shift
rm -rf "$reports"
mkdir -p "$reports"
"$@"
status=$?
found=$(find "$reports" -type f -size +0 | sort)
if [ -n "$found" ]; then
  for report in $found; do
    echo "=== sanitizer report $(basename "$report") ===" >&2
    cat "$report" >&2
  done
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
