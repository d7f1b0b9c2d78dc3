#!/usr/bin/env bash
# tools/install-deps.sh: the groups' packages, the apt-get call it makes for missing ones (with a
# stand-in apt-get and dpkg-query), and what it says on a system without apt-get.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
script=$root/tools/install-deps.sh
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"

# A PATH with the shell's usual tools and stand-ins: dpkg-query finds every package installed
# except those in $work/absent, apt-get writes its arguments to $work/apt.log.
mkdir -p "$work/bin" "$work/bare"
for tool in bash env grep id cat; do
  ln -s "$(command -v $tool)" "$work/bin/$tool"
  ln -s "$(command -v $tool)" "$work/bare/$tool"
done
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/bash
package=${!#}
grep -qx "$package" "$WORK/absent" 2>/dev/null && exit 1
printf 'install ok installed'
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/bash
echo "$*" >>"$WORK/apt.log"
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/bash
echo "sudo" >>"$WORK/apt.log"
exec "$@"
STUB
chmod +x "$work/bin/"*
export WORK=$work
run() { PATH=$1 bash "$script" "${@:2}" >"$work/out" 2>"$work/err"; }

# Nothing missing: no apt-get at all.
run "$work/bin" play || fail "play with everything installed: status $?"
[ ! -e "$work/apt.log" ] || fail "apt-get called with nothing missing: $(cat "$work/apt.log")"

# Two missing packages of the check group, one of them from the play group it takes in.
printf 'libsdl2-dev\nlibgtest-dev\n' >"$work/absent"
run "$work/bin" check || fail "check with packages missing: status $?"
if [ "$(id -u)" -eq 0 ]; then
  grep -q '^sudo' "$work/apt.log" && fail "sudo used as root"
  grep -q -- '-o DPkg::Lock::Timeout=600 update' "$work/apt.log" || fail "no update with lock timeout"
  grep -qx -- '-o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends libsdl2-dev libgtest-dev' \
    "$work/apt.log" || fail "install call: $(cat "$work/apt.log")"
fi
rm -f "$work/apt.log"
printf 'libgtest-dev\n' >"$work/absent"
run "$work/bin" play || fail "play: status $?"
[ ! -e "$work/apt.log" ] || fail "play installs a test library: $(cat "$work/apt.log")"

# No apt-get: the packages are named, each once, and the build goes on to say what it lacks.
run "$work/bare" check bench
status=$?
[ $status -eq 0 ] || fail "without apt-get: status $status"
grep -q "no apt-get" "$work/err" || fail "without apt-get, no word of it: $(cat "$work/err")"
for p in libsdl2-dev unifont libgtest-dev libbenchmark-dev; do
  grep -qx "  $p" "$work/err" || fail "without apt-get, $p not named"
done
[ "$(grep -cx '  xvfb' "$work/err")" -eq 1 ] || fail "xvfb named more than once"
run "$work/bare" play
grep -qx "  libgtest-dev" "$work/err" && fail "play names a test library"

# --list prints a group's packages and installs nothing.
rm -f "$work/apt.log"
run "$work/bin" --list check || fail "--list: status $?"
[ ! -e "$work/apt.log" ] || fail "--list calls apt-get"
grep -qx cmake "$work/out" && grep -qx libgtest-dev "$work/out" ||
  fail "--list check: $(cat "$work/out")"

run "$work/bin" nonsense
[ $? -eq 2 ] || fail "an unknown group: status not 2"
grep -q "no group 'nonsense'" "$work/err" || fail "an unknown group: $(cat "$work/err")"

finish "install-deps"
