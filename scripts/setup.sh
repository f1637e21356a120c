#!/usr/bin/env bash
# Installs what the project needs to build, test and run, and starts the
# Firebird server and CUPS with a file-backed test printer. Idempotent:
# running it again only starts what is not running.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
state=${VANTRO_STATE_DIR:-/var/tmp/vantro-services}
mkdir -p "$state"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(cmake g++ pkg-config qt6-base-dev qt6-svg-dev firebird-dev libqrencode-dev
  firebird3.0-server firebird3.0-utils libfbclient2 cups cups-bsd cups-client xvfb xauth
  zbar-tools poppler-utils fonts-dejavu-core unrtf iproute2 python3 x11-apps x11-utils libxtst6 netpbm libcups2-dev)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password qelvorint" | as_root debconf-set-selections
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$state/apt.log" 2>&1 \
    || { tail -n 30 "$state/apt.log"; exit 1; }
fi

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

# Firebird: SuperClassic lets the server and embedded tests share files safely.
conf=/etc/firebird/3.0/firebird.conf
if ! grep -q '^ServerMode = SuperClassic' "$conf"; then
  echo 'ServerMode = SuperClassic' | as_root tee -a "$conf" >/dev/null
fi
if ! alive "$state/firebird.pid" && ! ss -ltn 'sport = :3050' | grep -q 3050; then
  # The password may not have been preseeded on an earlier install.
  if ! grep -q qelvorint "$state/sysdba.ok" 2>/dev/null; then
    echo "alter user sysdba password 'qelvorint';" | as_root isql-fb -q -user SYSDBA /var/lib/firebird/3.0/system/security3.fdb >/dev/null 2>&1 || true
    echo qelvorint >"$state/sysdba.ok"
  fi
  as_root setpriv --reuid=firebird --regid=firebird --init-groups /usr/sbin/firebird >"$state/firebird.log" 2>&1 &
  echo $! >"$state/firebird.pid"
  for _ in $(seq 100); do ss -ltn 'sport = :3050' | grep -q 3050 && break; sleep 0.1; done
fi
fbsvcmgr 127.0.0.1:service_mgr user SYSDBA password qelvorint info_server_version >/dev/null \
  || { echo "Firebird server is not answering on 127.0.0.1:3050"; exit 1; }

# CUPS with a queue whose output lands in a file.
as_root sed -i 's/^#FileDevice No/FileDevice Yes/' /etc/cups/cups-files.conf
if ! alive "$state/cupsd.pid" && ! lpstat -r 2>/dev/null | grep -q 'scheduler is running'; then
  as_root /usr/sbin/cupsd -f >"$state/cupsd.log" 2>&1 &
  echo $! >"$state/cupsd.pid"
fi
for _ in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'scheduler is running' && break; sleep 0.1; done
out="$state/cups-out"
mkdir -p "$out"; chmod 777 "$out"
if ! lpstat -p VANTRO_TEST >/dev/null 2>&1; then
  as_root lpadmin -p VANTRO_TEST -E -v "file://$out/vantro_test.out" -m lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd
fi
lpstat -d 2>/dev/null | grep -q 'system default destination' || as_root lpadmin -d VANTRO_TEST

echo "services ready: Firebird pid $(cat "$state/firebird.pid" 2>/dev/null || echo external), CUPS pid $(cat "$state/cupsd.pid" 2>/dev/null || echo external), state in $state"
