#!/usr/bin/env bash
# The Debian package installed as the README's "Install at a restaurant"
# says, in a fresh Debian 12 root (mmdebstrap; recommended packages left
# out, so the declared dependencies alone must carry the program):
#   - the .deb of scripts/package.sh installed with apt beside the root's own
#     Firebird server (its SYSDBA password preseeded as the README says);
#   - the installation folder the package made: bares/ copied in as from a
#     Windows installation (the demo's databases and settings), the login
#     file, the phones' scripts; --check names what is wrong, then
#     vantro-interface-prepare, then --check as the service user passes;
#     a queue added with the README's lpadmin;
#   - the service started as its systemd unit says (user, groups,
#     environment file, umask, command: there is no systemd in the root):
#     orders relayed to a port path and a CUPS queue, a saved settings change
#     taken by the running service, /saude asked from this machine, a screen
#     paired with the address that vantro-interface --pairing prints, SIGTERM.
# The root gets the /etc/hosts that Debian's installer writes (the host name
# on 127.0.1.1). Deviations, since this machine may serve a restaurant: the root's Firebird
# server listens on a free loopback port instead of 3050, and printers are
# queues of the tests' private CUPS scheduler (its socket bind-mounted into
# the root; the root has only the CUPS client). Nothing of this machine's own
# servers or configuration is used or changed. Needs root and Debian's
# package archive.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" >/dev/null
command -v mmdebstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
build=${VANTRO_BUILD_DIR:-$here/build}
deb=$(VANTRO_BUILD_DIR=$build bash "$here/scripts/package.sh" 2>/dev/null | tail -n 1)
[ -f "$deb" ] || { echo "package check: scripts/package.sh printed no package" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" --target vantro-demo-db vantro-test-servers >/dev/null

work=$(mktemp -d /tmp/vantro-package.XXXXXX)
target=$work/root
install_root=/opt/quorvel
password=senha-da-casa
servers= firebird= service=
mounts=()
finish() {
  local status=$?
  # The root's Firebird server may take its time over SIGTERM: 10 s, then SIGKILL.
  for pid in $service $firebird $servers; do
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"; done
  rm -rf "$work"
  return $status
}
trap finish EXIT
fail() { echo "package check: $*" >&2; exit 1; }
in_root() { chroot "$target" "$@"; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Line-positional files as the Windows installations keep them: CR LF.
write_lines() { local file=$1; shift; printf '%s\r\n' "$@" >"$file"; }

echo "package check: installing $(basename "$deb") with firebird3.0-server into a fresh Debian 12 root"
cp "$deb" "$work/"
mmdebstrap --quiet --variant=apt bookworm "$target" \
  --customize-hook="copy-in $work/$(basename "$deb") /tmp" \
  --customize-hook='printf "127.0.0.1 localhost\n127.0.1.1 restaurante\n" >"$1/etc/hosts"' \
  --customize-hook="echo 'firebird3.0-server shared/firebird/sysdba_password/first_install password $password' | chroot \"\$1\" debconf-set-selections" \
  --customize-hook="chroot \"\$1\" apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") firebird3.0-server cups-client >/dev/null" \
  >"$work/mmdebstrap.log" 2>&1 || { tail -n 30 "$work/mmdebstrap.log"; fail "the package did not install"; }
in_root vantro-interface --version | grep -qx "vantro-interface $(sed -n 's/^project(.*VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")" \
  || fail "vantro-interface --version did not name the version"
in_root id -nG vantro | tr ' ' '\n' | grep -qx lp || fail "the service user is not in group lp"
# Owners by the root's own user names.
mode_of() { in_root stat -c "$1" "$2" 2>&1; }
[ "$(mode_of '%U:%G %a' "$install_root")" = "vantro:vantro 2775" ] \
  || fail "the package made no installation folder $install_root owned by vantro:vantro, mode 2775 ($(mode_of '%U:%G %a' "$install_root"))"
grep -qx "VANTRO_ROOT=$install_root" "$target/etc/default/vantro-interface" || fail "no /etc/default/vantro-interface"

# The tests' private servers outside the root: CUPS for the printers, and a
# Firebird server only to make the demo's databases.
"$build/testkit/vantro-test-servers" --env "$work/servers.env" &
servers=$!
for _ in $(seq 300); do [ -s "$work/servers.env" ] && break; kill -0 "$servers" || fail "the private servers did not start"; sleep 0.1; done
set -a; . "$work/servers.env"; set +a
for folder in "$(dirname "$CUPS_SERVER")"; do
  mkdir -p "$target$folder"
  mount --bind "$folder" "$target$folder"
  mounts+=("$target$folder")
done
mount -t proc proc "$target/proc"
mounts+=("$target/proc")

# "Copy bares/ from the Windows installation": the demo's, made beside the root.
monitor_port=$(free_port) firebird_port=$(free_port)
bash "$here/demo/make_demo_root.sh" --root "$work/windows" --tools "$build/demo" --server "$VANTRO_DB_SERVER" \
  --output "$work/output" --queues VANTRO_PKG_ --web-port "$(free_port)" >/dev/null
cp -r "$work/windows/bares" "$work/windows/webserver" "$target$install_root/"
root_bares=$target$install_root/bares
write_lines "$root_bares/SetupRede.Ini" "127.0.0.1/$firebird_port"
write_lines "$root_bares/PortaMonitor.ini" "$monitor_port"
# Kitchen 2 prints to a port path in a folder of the service user's.
sed -i "17s|.*|/srv/saida/cozinha2-porta.txt\r|" "$root_bares/ImpPalm.INI"
in_root install -d -o vantro -g vantro /srv/saida
# The login as the README writes it (sudoedit keeps the owner and mode).
in_root install -m 600 -o vantro -g vantro /dev/null "$install_root/database-login.conf"
printf 'ISC_USER=SYSDBA\nISC_PASSWORD=%s\n' "$password" >>"$target$install_root/database-login.conf"
# The README's queue for a network printer, made from the root.
in_root env CUPS_SERVER="$CUPS_SERVER" lpadmin -p VANTRO_PKG_RESERVA -E -v socket://127.0.0.1:9 -m raw 2>&1 \
  | { grep -v deprecated >&2 || true; }
in_root env CUPS_SERVER="$CUPS_SERVER" lpstat -p VANTRO_PKG_RESERVA >/dev/null || fail "lpadmin made no queue"

# The root's Firebird server, as its package installed it, on a free port.
printf 'RemoteServicePort = %s\nRemoteBindAddress = 127.0.0.1\n' "$firebird_port" >>"$target/etc/firebird/3.0/firebird.conf"
chroot --userspec=firebird:firebird "$target" /usr/sbin/firebird >"$work/firebird.log" 2>&1 &
firebird=$!
for _ in $(seq 100); do ss -ltn "sport = :$firebird_port" | grep -q LISTEN && break; sleep 0.1; done
ss -ltn "sport = :$firebird_port" | grep -q LISTEN || { cat "$work/firebird.log"; fail "the root's Firebird server did not start"; }

as_service_user() {
  chroot --userspec=vantro:vantro --groups=lp "$target" env -i PATH=/usr/bin:/bin HOME=/nonexistent \
    CUPS_SERVER="$CUPS_SERVER" "$@"
}
# Copied in as root: the check names the databases the Firebird server cannot open.
if as_service_user vantro-interface --check --root "$install_root" >"$work/check-before.txt" 2>/dev/null; then
  cat "$work/check-before.txt"; fail "--check passed on files the service user cannot read"
fi
grep -q "^ERRO: banco principal .*chown firebird:firebird $install_root/bares/QORVVANTRO26.FDB" "$work/check-before.txt" \
  || { cat "$work/check-before.txt"; fail "--check did not name the database the server cannot open"; }
in_root vantro-interface-prepare >/dev/null
[ "$(mode_of '%U %a' "$install_root/database-login.conf")" = "vantro 600" ] \
  || fail "vantro-interface-prepare left database-login.conf as $(mode_of '%U %a' "$install_root/database-login.conf")"
[ "$(mode_of '%U' "$install_root/bares/QORVVANTRO26.FDB")" = firebird ] || fail "the databases were not given to the Firebird server"
as_service_user vantro-interface --check --root "$install_root" >"$work/check.txt" 2>"$work/check.log" \
  || { cat "$work/check.txt" "$work/check.log"; fail "--check as the service user found faults after vantro-interface-prepare"; }

# "sudo systemctl enable --now vantro-interface": what the unit says, by hand.
unit=$target/lib/systemd/system/vantro-interface.service
setting() { sed -n "s/^$1=//p" "$unit"; }
environment=()
while IFS= read -r assignment; do environment+=("$assignment"); done < <(setting Environment)
env_file=$(setting EnvironmentFile); env_file=${env_file#-}
while IFS= read -r assignment; do environment+=("$assignment"); done < <(grep -E '^[A-Z_]+=' "$target$env_file")
command=$(setting ExecStart)
for assignment in "${environment[@]}"; do command=${command//\$\{${assignment%%=*}\}/${assignment#*=}}; done
runtime=/run/$(setting RuntimeDirectory)
in_root install -d -o "$(setting User)" -g "$(setting Group)" "$runtime"
chroot --userspec="$(setting User):$(setting Group)" --groups="$(setting SupplementaryGroups)" "$target" \
  env -i PATH=/usr/bin:/bin "${environment[@]}" CUPS_SERVER="$CUPS_SERVER" \
  sh -c "umask $(setting UMask); exec $command" 2>"$work/service.log" &
service=$!
logged() {
  for _ in $(seq 200); do grep -qs "$1" "$work/service.log" && return 0; kill -0 $service 2>/dev/null || break; sleep 0.2; done
  cat "$work/service.log"; fail "$2"
}
logged "vantro.service: repassando para $install_root" "the service did not start relaying"

waiter() { in_root vantro-waiter --root "$install_root" --once "$@" >/dev/null; }
waiter --table 12 --slot 2 --waiter 1 --items 2
waiter --table 15 --slot 1 --waiter 2 --items 1
printed() { for _ in $(seq 150); do "$@" && return 0; sleep 0.2; done; return 1; }
printed grep -q 'COMANDA/MESA.:000012' "$target/srv/saida/cozinha2-porta.txt" 2>/dev/null \
  || { cat "$work/service.log"; fail "no kitchen ticket on the port path"; }
printed sh -c "pdftotext -layout '$work/output/VANTRO_PKG_COZINHA.out' - 2>/dev/null | grep -q 'COMANDA/MESA.:000015'" \
  || { cat "$work/service.log"; fail "no kitchen ticket on the CUPS queue"; }

# A saved change reaches the running service (the window's Save renames a new file in).
as_service_user sed -i "17s|.*|/srv/saida/cozinha2-nova.txt\r|" "$install_root/bares/ImpPalm.INI"
logged "configuração de impressão relida: cozinha 2" "the service did not take the saved settings"
waiter --table 12 --slot 2 --waiter 1 --items 1
printed grep -q 'COMANDA/MESA.:000012' "$target/srv/saida/cozinha2-nova.txt" 2>/dev/null \
  || { cat "$work/service.log"; fail "no kitchen ticket on the saved port path"; }

# Monitoring from this machine, and a tablet paired by the printed address.
curl -sf "http://127.0.0.1:$monitor_port/saude" | grep -q '"relay"' || fail "/saude did not answer this machine"
grep -q "$(cat "$target$install_root/monitor-pairing.conf")" "$work/service.log" && fail "the pairing code is in the log"
pairing=$(as_service_user vantro-interface --pairing --root "$install_root" | grep -o 'http://[^ ]*/parear?codigo=[a-z0-9]*')
local_pairing="http://127.0.0.1:$monitor_port/${pairing#http://*/}"
[ "$(curl -s -c "$work/cookies" -o /dev/null -w '%{http_code}' "$local_pairing")" = 302 ] || fail "the printed pairing address did not pair"
[ "$(curl -s -b "$work/cookies" -o /dev/null -w '%{http_code}' "http://127.0.0.1:$monitor_port/cozinha")" = 200 ] \
  || fail "the paired screen was refused"

kill -TERM $service
for _ in $(seq 50); do kill -0 $service 2>/dev/null || break; sleep 0.1; done
kill -0 $service 2>/dev/null && { kill -KILL $service; fail "the service did not end on SIGTERM"; }
wait $service || { cat "$work/service.log"; fail "the service ended with status $?"; }
service=
echo "package check: installed beside Firebird, folder made and prepared, --check passed as the service user," \
  "the unit's service relayed to a port path and a CUPS queue, took a saved change, answered /saude, paired a screen," \
  "ended on SIGTERM"
