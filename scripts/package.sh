#!/usr/bin/env bash
# Builds the Debian package of the program on Debian 12 or 13, and nothing
# else: installs the packages a build needs (scripts/setup.sh --build, as
# root or through sudo), builds the program and the waiter simulator in
# build-package/ (VANTRO_BUILD_DIR for another folder) and prints the path
# of the .deb:
#
#   sudo apt install "$(bash scripts/package.sh | tail -n 1)"
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${VANTRO_BUILD_DIR:-$here/build-package}
bash "$here/scripts/setup.sh" --build >&2
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
# The package target would build every test and benchmark first.
cmake --build "$build" -j"$(nproc)" --target vantro-interface vantro-waiter >&2
rm -f "$build"/vantro-interface_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$(cd "$build" && pwd)"/vantro-interface_*.deb
