#!/usr/bin/env bash
# The manual page keeps up with the program: every environment variable the code reads, every
# key-script command and key name, and every tone-log line kind are in it.
#   bash tests/man_page_test.sh path/to/valounari
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
page=$root/docs/valounari.6.in
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# The page's text with roff's escaped hyphens made plain.
text=$(sed 's/\\-/-/g' "$page")
section() { awk -v name="$1" '/^\.SH/ { on = ($0 ~ "^\\.SH \"?" name) } on' <<<"$text"; }

variables=$(grep -rhoE 'getenv\("[A-Z0-9_]+"\)|environment\("[A-Z0-9_]+"\)' \
  "$root/app" "$root/platform" "$root/services" "$root/game" | sed -E 's/.*\("(.*)"\)/\1/' | sort -u)
[ -n "$variables" ] || fail "no getenv found in the code"
for name in $variables SDL_VIDEODRIVER SDL_AUDIODRIVER SDL_RENDER_DRIVER DISPLAY WAYLAND_DISPLAY; do
  section ENVIRONMENT | grep -q "$name" || fail "ENVIRONMENT does not name $name"
done

for command in type key wait idle snap; do
  section "KEY SCRIPTS" | grep -q "^\.BI\? $command" || fail "KEY SCRIPTS lacks the command $command"
done
names=$(sed -n 's/^ *{"\([^"]*\)", .*/\1/p' "$root/platform/key_script/key_names.cpp")
[ -n "$names" ] || fail "no key names found in key_names.cpp"
keys=$(section "KEY SCRIPTS")
for name in $names; do
  case $name in KP[0-9] | F11 | F12) continue ;; esac  # written as ranges
  grep -qF -- "$name" <<<"$keys" || fail "KEY SCRIPTS does not name the key $name"
done

for kind in on off bell; do
  section "TONE LOG" | grep -q "^\.IB\? T \"\? $kind" || fail "TONE LOG lacks 'T $kind'"
done
[ $failures -eq 0 ] && echo "man page: all checks passed"
exit $((failures > 0))
