#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test, package and
# run; with --build only those that building the program and its Debian
# package needs (scripts/package.sh). Nothing else: the tests and the demo
# start Firebird and CUPS servers of their own, so the machine's servers,
# their configuration, passwords and printers stay as they are. Idempotent.
set -euo pipefail

log=$(mktemp /tmp/vantro-setup.XXXXXX)
trap 'rm -f "$log"' EXIT

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(cmake g++ pkg-config qt6-base-dev qt6-svg-dev qt6-websockets-dev firebird-dev libqrencode-dev
  libcups2-dev dpkg-dev)
if [ "${1-}" != --build ]; then
  packages+=(firebird3.0-server firebird3.0-utils libfbclient2 cups cups-bsd cups-client xvfb xauth
    zbar-tools poppler-utils fonts-dejavu-core unrtf iproute2 util-linux python3 x11-apps x11-utils libxtst6 netpbm
    clang-format chromium chromium-driver python3-selenium python3-websockets curl)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1 \
    || { tail -n 30 "$log"; exit 1; }
fi
echo "packages ready"
