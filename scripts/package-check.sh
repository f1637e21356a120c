#!/usr/bin/env bash
# Builds the Debian package and installs it with apt into a fresh Debian 12
# root (mmdebstrap; recommended packages left out, so the declared
# dependencies alone must carry the program), then runs the installed program
# there: --version, and a short service-mode run as the package's service user
# against a demo installation. The demo's Firebird server and CUPS scheduler
# are private ones running outside the root; nothing of this machine's own
# servers or configuration is used or changed. Needs root and Debian's
# package archive.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh" >/dev/null
command -v mmdebstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null
build=${VANTRO_BUILD_DIR:-$here/build}
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what the package and this check run: the package target would build
# every test and benchmark first.
cmake --build "$build" -j"$(nproc)" --target vantro-interface vantro-demo-db vantro-waiter vantro-test-servers >/dev/null
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/vantro-interface_*.deb)

work=$(mktemp -d /tmp/vantro-package.XXXXXX)
target=$work/root
demo=$work/demo
servers=
mounts=()
finish() {
  local status=$?
  [ -n "$servers" ] && { kill -TERM "$servers" 2>/dev/null; wait "$servers" 2>/dev/null || true; }
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"; done
  rm -rf "$work"
  return $status
}
trap finish EXIT
fail() { echo "package check: $*" >&2; exit 1; }

echo "package check: installing $(basename "$deb") into a fresh Debian 12 root"
cp "$deb" "$work/"
mmdebstrap --quiet --variant=apt bookworm "$target" \
  --customize-hook="copy-in $work/$(basename "$deb") /tmp" \
  --customize-hook="chroot \"\$1\" apt-get install -y -qq --no-install-recommends /tmp/$(basename "$deb") >/dev/null" \
  >"$work/mmdebstrap.log" 2>&1 || { tail -n 30 "$work/mmdebstrap.log"; fail "the package did not install"; }
in_root() { chroot "$target" "$@"; }
in_root vantro-interface --version | grep -qx "vantro-interface $(sed -n 's/^project(.*VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")" \
  || fail "vantro-interface --version did not name the version"
service_user=$(in_root id -u vantro) || fail "postinst made no service user"
in_root id -nG vantro | grep -qw lp || fail "the service user is not in group lp"

# Servers and demo installation outside the root, at paths the root sees too.
"$build/testkit/vantro-test-servers" --env "$work/servers.env" &
servers=$!
for _ in $(seq 300); do [ -s "$work/servers.env" ] && break; kill -0 "$servers" || fail "the private servers did not start"; sleep 0.1; done
set -a; . "$work/servers.env"; set +a
bash "$here/demo/make_demo_root.sh" --root "$demo" --tools "$build/demo" --server "$VANTRO_DB_SERVER" >/dev/null
# The service user writes the order counter, the port output and the web server's files; the server keeps its databases.
find "$demo" ! -name '*.FDB' -exec chown "$service_user:lp" {} +
for folder in "$demo" "$(dirname "$CUPS_SERVER")"; do
  mkdir -p "$target$folder"
  mount --bind "$folder" "$target$folder"
  mounts+=("$target$folder")
done
mount -t proc proc "$target/proc"
mounts+=("$target/proc")

chroot --userspec=vantro:lp "$target" env -i PATH=/usr/bin:/bin CUPS_SERVER="$CUPS_SERVER" XDG_RUNTIME_DIR=/tmp \
  vantro-interface --no-window --root "$demo" 2>"$work/service.log" &
service=$!
waiter() { "$build/demo/vantro-waiter" --root "$demo" --once "$@" >/dev/null; }
waiter --table 12 --slot 2 --waiter 1 --items 2
waiter --table 15 --slot 1 --waiter 2 --items 1
for _ in $(seq 120); do
  grep -q 'COMANDA/MESA.:000012' "$demo/output/cozinha2-porta.txt" 2>/dev/null \
    && pdftotext -layout "$demo/output/VANTRO_COZINHA.out" - 2>/dev/null | grep -q 'COMANDA/MESA.:000015' && break
  kill -0 $service 2>/dev/null || { cat "$work/service.log"; fail "the service ended by itself"; }
  sleep 0.5
done
grep -q 'COMANDA/MESA.:000012' "$demo/output/cozinha2-porta.txt" 2>/dev/null || { cat "$work/service.log"; fail "no kitchen ticket on the port path"; }
pdftotext -layout "$demo/output/VANTRO_COZINHA.out" - 2>/dev/null | grep -q 'COMANDA/MESA.:000015' \
  || { cat "$work/service.log"; fail "no kitchen ticket on the CUPS queue"; }
kill -TERM $service
for _ in $(seq 50); do kill -0 $service 2>/dev/null || break; sleep 0.1; done
kill -0 $service 2>/dev/null && { kill -KILL $service; fail "the service did not end on SIGTERM"; }
wait $service || { cat "$work/service.log"; fail "the service ended with status $?"; }
echo "package check: installed, --version, service mode relayed to a port path and a CUPS queue, ended on SIGTERM"
