#!/usr/bin/env bash
# The manual page keeps up with the program: every environment variable the code reads, every
# key-script command and key name, every tone-log line kind, and every option, in the section
# of the mode that takes it, are in it.
#   bash tests/man_page_test.sh path/to/valounari
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
page=$root/docs/valounari.6.in
# The page's text with roff's escaped hyphens made plain.
text=$(sed 's/\\-/-/g' "$page")
section() { awk -v name="$1" '/^\.SH/ { on = ($0 ~ "^\\.SH \"?" name) } on' <<<"$text"; }

variables=$(grep -rhoE 'getenv\("[A-Z0-9_]+"\)|environment\("[A-Z0-9_]+"\)' \
  "$root/app" "$root/platform" "$root/services" "$root/game" | sed -E 's/.*\("(.*)"\)/\1/' | sort -u)
[ -n "$variables" ] || fail "no getenv found in the code"
for name in $variables SDL_VIDEODRIVER SDL_AUDIODRIVER SDL_RENDER_DRIVER DISPLAY WAYLAND_DISPLAY; do
  section ENVIRONMENT | grep -q "$name" || fail "ENVIRONMENT does not name $name"
done

for command in type key wait idle snap redirected; do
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
# The options: each of --help's groups is the manual page's section of that name, and an option
# that only one section names is one that the program refuses in the other mode.
program=${1:?usage: man_page_test.sh PROGRAM}
help=$("$program" --help) || fail "--help failed"
help_group() {  # the options that --help lists from the line "$1" to the next blank line
  awk -v head="$1" 'index($0, head) == 1 { on = 1; next } /^$/ { on = 0 } on' <<<"$help" |
    grep -oE '^  --[a-z-]+' | sed 's/^ *//' | sort -u
}
page_section() {  # the options that the .SS section "$1" of OPTIONS describes, one per .TP
  section OPTIONS | awk -v name="$1" '/^\.SS/ { on = ($0 == ".SS " name); next }
    on && tp { print } { tp = ($0 == ".TP") }' | grep -oE '^\.[BIR]+ --[a-z-]+' |
    sed 's/^[^ ]* //' | sort -u
}
window=$(page_section "The window")
headless=$(page_section "The headless machine")
for group in "Window:|The window" "Headless|The headless machine"; do
  listed=$(help_group "${group%%|*}")
  described=$(page_section "${group#*|}")
  [ -n "$listed" ] || fail "--help has no group '${group%%|*}'"
  for option in $(comm -23 <(echo "$listed") <(echo "$described")); do
    fail "'${group#*|}' does not describe $option, which --help lists under '${group%%|*}'"
  done
done
value_of() {  # a value the option takes, or nothing for a switch
  grep -qE "^\.B[IR] $1 " <<<"$(section OPTIONS)" && case $1 in
    --scale) echo 2 ;; --volume) echo 50 ;; --replay-speed) echo 2 ;; *) echo /dev/null ;; esac
}
for option in $(comm -23 <(echo "$window") <(echo "$headless")); do
  # shellcheck disable=SC2046
  message=$("$program" --headless "$option" $(value_of "$option") 2>&1 </dev/null)
  [ $? -eq 2 ] && [[ $message == *"for the window"* ]] ||
    fail "$option is only in 'The window', yet --headless takes it"
done
for option in $(comm -13 <(echo "$window") <(echo "$headless") | grep -vx -- --headless); do
  # shellcheck disable=SC2046
  message=$("$program" "$option" $(value_of "$option") 2>&1 </dev/null)
  [ $? -eq 2 ] && [[ $message == *"need --headless"* ]] ||
    fail "$option is only in 'The headless machine', yet the window takes it"
done
section "SEE ALSO" | grep -q '^\.BR' || fail "SEE ALSO names nothing"
finish "man page"
