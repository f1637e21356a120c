#!/usr/bin/env bash
# Builds the program, its tests and its Debian package inside a Debian 13
# root (mmdebstrap; Qt 6.8, Firebird 4.0) and runs the unit and server tests
# there; the tests' private Firebird server is the root's Firebird 4.0, and
# then this system's Firebird 3.0 serves the handheld database in the test
# of mixed releases and in the relay's fault tests. The
# root is cached under /var/cache/vantro-compat, keyed by its package list
# and made afresh after 30 days; a machine without the cache makes it (a few
# minutes). Nothing of this machine's own servers or configuration is used
# or changed. Needs root and Debian's package archive.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "compat check: needs root" >&2; exit 1; }
command -v mmdebstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap >/dev/null

suite=trixie
packages=(cmake g++ pkg-config ccache dpkg-dev file qt6-base-dev qt6-svg-dev qt6-websockets-dev firebird-dev libqrencode-dev libcups2-dev
  firebird4.0-server firebird4.0-utils libfbclient2 cups cups-bsd cups-client xvfb xauth zbar-tools poppler-utils
  fonts-dejavu-core unrtf iproute2 python3 x11-apps x11-utils libxtst6 netpbm qt6-websockets-dev)
cache=${VANTRO_COMPAT_CACHE:-/var/cache/vantro-compat}
key=$(printf '%s\n' "$suite" "${packages[@]}" | sha256sum | cut -c1-16)
tarball=$cache/$suite-$key.tar

work=$(mktemp -d /tmp/vantro-compat.XXXXXX)
target=$work/root
mounts=()
# Whatever still runs inside the root (a build or a test cut short) is ours.
stop_root_processes() {
  local signal pid
  for signal in TERM KILL; do
    for pid in /proc/[0-9]*; do
      case "$(readlink "$pid/root" 2>/dev/null)" in
      "$target" | "$target/host") kill -"$signal" "${pid#/proc/}" 2>/dev/null ;;
      esac
    done
    sleep 1
  done
}
finish() {
  local status=$?
  [ -d "$target" ] && stop_root_processes
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"; done
  # Never remove through a mount that stayed (the ccache folder is writable).
  if grep -q " $work/" /proc/mounts; then
    echo "compat check: $work still has mounts; left in place" >&2
  else
    rm -rf "$work"
  fi
  return $status
}
trap finish EXIT
trap 'exit 143' TERM HUP INT
fail() { echo "compat check: $*" >&2; exit 1; }
step() { echo "compat check: $* ($(date -u +%T))"; }

mkdir -p "$cache/ccache"
exec 9>"$cache/lock"
flock 9 # one run at a time uses and fills the cache
find "$cache" -maxdepth 1 -name "$suite-*.tar" \( -mtime +30 -o ! -name "$(basename "$tarball")" \) -delete
if [ ! -s "$tarball" ]; then
  step "making a Debian 13 root"
  mmdebstrap --quiet --variant=apt --format=tar --skip=cleanup/apt/lists --aptopt='Acquire::Retries "3"' \
    --include="$(
      IFS=,
      echo "${packages[*]}"
    )" "$suite" "$tarball.partial" >"$work/mmdebstrap.log" 2>&1 || {
    tail -n 30 "$work/mmdebstrap.log"
    rm -f "$tarball.partial"
    fail "the Debian 13 root could not be made"
  }
  mv "$tarball.partial" "$tarball"
fi
step "unpacking the Debian 13 root"
mkdir "$target"
tar -C "$target" -xf "$tarball"

bind() { # bind SOURCE TARGET_IN_ROOT [ro]
  mkdir -p "$target$2"
  mount --bind "$1" "$target$2"
  mounts+=("$target$2")
  [ "${3:-}" != ro ] || mount -o remount,bind,ro "$target$2"
}
mount -t proc proc "$target/proc"
mounts+=("$target/proc")
bind /dev /dev
bind /dev/pts /dev/pts
mount -t tmpfs tmpfs "$target/dev/shm"
mounts+=("$target/dev/shm")
bind "$here" /src ro
bind "$cache/ccache" /var/cache/ccache
# This system's Firebird 3.0 beside the root's 4.0, for the test of a main
# and a handheld database on the two: this system, read-only, is /host in the
# root, and a test runs its server there through chroot. Temporary files are
# in one folder that has the same path in both.
shared=$work/shared
mixed=()
if compgen -G '/usr/lib/*-linux-gnu/firebird/3.0/plugins/libEngine12.so' >/dev/null; then
  mkdir -p "$shared"
  bind / /host ro
  bind /dev /host/dev
  mount -t proc proc "$target/host/proc"
  mounts+=("$target/host/proc")
  bind "$shared" "/host$shared"
  bind "$shared" "$shared"
  mixed=(env TMPDIR="$shared" VANTRO_OTHER_FIREBIRD=/host)
else
  echo "compat check: no Firebird 3.0 server here; the test of mixed releases is skipped"
fi

in_root() {
  chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    CCACHE_DIR=/var/cache/ccache CCACHE_MAXSIZE=2G "$@"
}
log=$work/step.log
quietly() { "$@" >"$log" 2>&1 || { tail -n 60 "$log"; fail "failed: ${*: -3}"; }; }

step "building with $(in_root dpkg-query -W -f='Qt ${Version}' qt6-base-dev) and $(in_root dpkg-query -W -f='Firebird ${Version}' firebird4.0-server)"
quietly in_root cmake -S /src -B /build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTRO_SANITIZE=OFF \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
quietly in_root cmake --build /build -j2

# The unit and server tests; before the tests carried labels, all but the
# end-to-end ones (those need the demo installation and a display).
tests=(-L '^(unit|server)$')
in_root ctest --test-dir /build -N "${tests[@]}" | grep -q 'Total Tests: 0' \
  && tests=(-E '^test_(end_to_end|service_mode|waiter_orders)$')
step "running the tests (${tests[*]})"
run_tests() { # WHAT ENV-PREFIX... -- CTEST-ARGUMENTS...
  local what=$1 prefix=()
  shift
  while [ "$1" != -- ]; do prefix+=("$1") && shift; done
  shift
  in_root "${prefix[@]}" ctest --test-dir /build --output-on-failure -j2 "$@" >"$log" 2>&1 || {
    grep -v '^ *[0-9]*/[0-9]* Test *#[0-9]*: .* Passed' "$log" | tail -n 200
    fail "tests failed on Debian 13 ($what)"
  }
  grep -E 'tests passed|Total Test time' "$log"
}
run_tests "Firebird 4.0" -- "${tests[@]}"
if [ ${#mixed[@]} -gt 0 ]; then
  step "the handheld database on this system's Firebird 3.0, the main on 4.0"
  run_tests "Firebird 4.0 and 3.0" "${mixed[@]}" -- -R '^test_(mixed_servers|relay_faults)$'
  grep -Eq 'test_mixed_servers \.* +Passed' "$log" || fail "the test of mixed releases did not run"
fi

step "building the Debian package"
quietly in_root sh -c 'cd /build && cpack -G DEB'
deb=$(cd "$target/build" && ls vantro-interface_*.deb) || fail "no package built"
# Its dependencies must be Debian 13's packages.
quietly in_root apt-get install -s -qq --no-install-recommends "/build/$deb"
echo "compat check: $deb built on Debian 13, its dependencies installable there:"
in_root dpkg-deb -f "/build/$deb" Depends
step "done"
