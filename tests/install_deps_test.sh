#!/usr/bin/env bash
# tools/install-deps.sh: the groups' packages, the apt-get call it makes for missing ones (with a
# stand-in apt-get and dpkg-query), and what it says on a system without apt-get.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
script=$root/tools/install-deps.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A PATH with the shell's usual tools and stand-ins: dpkg-query finds every package installed
# except those in $scratch/absent, apt-get writes its arguments to $scratch/apt.log.
mkdir -p "$scratch/bin" "$scratch/bare"
for tool in bash env grep id cat; do
  ln -s "$(command -v $tool)" "$scratch/bin/$tool"
  ln -s "$(command -v $tool)" "$scratch/bare/$tool"
done
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
grep -qx "$package" "$SCRATCH/absent" 2>/dev/null && exit 1
printf 'install ok installed'
STUB
cat >"$scratch/bin/apt-get" <<'STUB'
#!/bin/bash
echo "$*" >>"$SCRATCH/apt.log"
STUB
cat >"$scratch/bin/sudo" <<'STUB'
#!/bin/bash
echo "sudo" >>"$SCRATCH/apt.log"
exec "$@"
STUB
chmod +x "$scratch/bin/"*
export SCRATCH=$scratch
run() { PATH=$1 bash "$script" "${@:2}" >"$scratch/out" 2>"$scratch/err"; }

# Nothing missing: no apt-get at all.
run "$scratch/bin" play || fail "play with everything installed: status $?"
[ ! -e "$scratch/apt.log" ] || fail "apt-get called with nothing missing: $(cat "$scratch/apt.log")"

# Two missing packages of the check group, one of them from the play group it takes in.
printf 'libsdl2-dev\nlibgtest-dev\n' >"$scratch/absent"
run "$scratch/bin" check || fail "check with packages missing: status $?"
if [ "$(id -u)" -eq 0 ]; then
  grep -q '^sudo' "$scratch/apt.log" && fail "sudo used as root"
  grep -q -- '-o DPkg::Lock::Timeout=600 update' "$scratch/apt.log" || fail "no update with lock timeout"
  grep -qx -- '-o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libsdl2-dev libgtest-dev' \
    "$scratch/apt.log" || fail "install call: $(cat "$scratch/apt.log")"
fi
rm -f "$scratch/apt.log"
printf 'libgtest-dev\n' >"$scratch/absent"
run "$scratch/bin" play || fail "play: status $?"
[ ! -e "$scratch/apt.log" ] || fail "play installs a test library: $(cat "$scratch/apt.log")"

# No apt-get: the packages are named, each once, and the build goes on to say what it lacks.
run "$scratch/bare" check bench
status=$?
[ $status -eq 0 ] || fail "without apt-get: status $status"
grep -q "no apt-get" "$scratch/err" || fail "without apt-get, no word of it: $(cat "$scratch/err")"
for p in libsdl2-dev unifont libgtest-dev libbenchmark-dev; do
  grep -qx "  $p" "$scratch/err" || fail "without apt-get, $p not named"
done
[ "$(grep -cx '  xvfb' "$scratch/err")" -eq 1 ] || fail "xvfb named more than once"
run "$scratch/bare" play
grep -qx "  libgtest-dev" "$scratch/err" && fail "play names a test library"

# --list prints a group's packages and installs nothing.
rm -f "$scratch/apt.log"
run "$scratch/bin" --list check || fail "--list: status $?"
[ ! -e "$scratch/apt.log" ] || fail "--list calls apt-get"
grep -qx cmake "$scratch/out" && grep -qx libgtest-dev "$scratch/out" ||
  fail "--list check: $(cat "$scratch/out")"

run "$scratch/bin" nonsense
[ $? -eq 2 ] || fail "an unknown group: status not 2"
grep -q "no group 'nonsense'" "$scratch/err" || fail "an unknown group: $(cat "$scratch/err")"

[ $failures -eq 0 ] && echo "install-deps: all checks passed"
exit $((failures > 0))
