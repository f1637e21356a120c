#!/usr/bin/env bash
# Installs the packages, builds and runs every test. The tests start their own
# Firebird server and CUPS scheduler; the machine's are left alone.
# The build is the sanitizer one (AddressSanitizer with leak detection, UBSan):
# any report, from a test or from a program it starts, fails that test.
# VANTRO_SANITIZE=OFF runs the plain build instead. A compiler warning fails
# the build (VANTRO_WERROR=OFF lets it through). Arguments go to ctest: -L unit
# runs only the tests that need no server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
sanitize=${VANTRO_SANITIZE:-ON}
if [ "$sanitize" = ON ]; then default_build=$here/build-asan; else default_build=$here/build; fi
build=${VANTRO_BUILD_DIR:-$default_build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_SANITIZE="$sanitize" \
  -DVANTRO_WERROR="${VANTRO_WERROR:-ON}" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)" "$@"
