#!/usr/bin/env bash
# Every check and test, as CI runs them (.ci/run calls this): the C++ files
# checked against .clang-format, the Debian package installed into a fresh
# root and run there, then the test suite (scripts/test.sh: the sanitizer
# build, AddressSanitizer with leak detection and UBSan), a
# 2-minute soak of the program on that build (about 3 minutes), the demo
# command checked on that build (under a minute), then the
# build, unit and server tests and package on Debian 13 against Firebird 4
# (about 20 minutes on a fresh runner, 6 with its cached root). The whole must
# stay under 45 minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
# Not UTC: the kitchen's times report cuts its days at local midnight and
# the cards keep local times, so a fault between local and UTC time shows
# only where the two differ (Sao Paulo: three hours behind, no summer time).
export TZ=America/Sao_Paulo
bash scripts/format-check.sh
bash scripts/package-check.sh
bash scripts/test.sh
VANTRO_BUILD_DIR=build-asan VANTRO_SOAK_PLOT=build-asan/soak.svg bash scripts/soak.sh 2
VANTRO_BUILD_DIR=build-asan bash scripts/demo.sh --check
bash scripts/compat-check.sh
