#!/usr/bin/env bash
# What `make install` installs, installed into a scratch DESTDIR from the program's build: every
# file in its place, the version of project() in --version, the manual page and the metainfo,
# a metainfo that appstreamcli accepts, a valid desktop entry that starts the installed program,
# a manual page man reads without a warning, icons of the named sizes that are still the
# title's, a stripped program that runs from there, and no menu caches (that is the package
# manager's work). Then an install for this system (no DESTDIR) into a scratch prefix, which
# refreshes the caches, and the uninstall target, which takes it all away again. Checks whose
# tool is missing are skipped, each saying so.
#   bash tests/install_test.sh path/to/build/valounari
set -uo pipefail
program=$(realpath "${1:?usage: install_test.sh PROGRAM}")
build=$(dirname "$program")
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tests/support/prelude.sh
source "$(dirname "$0")/support/prelude.sh"
# Installing writes the build's install_manifest.txt, which a later uninstall of the developer's
# own install reads: kept here and put back.
mkdir "$work/kept"
for file in install_manifest.txt install_prefix.txt; do
  [ -f "$build/$file" ] && cp -p "$build/$file" "$work/kept/"
done
restore() {
  rm -f "$build/install_manifest.txt" "$build/install_prefix.txt"
  cp -p "$work/kept/"* "$build/" 2>/dev/null
}
on_exit restore
have() { command -v "$1" >/dev/null || { skip_part "$1 is not installed: $2"; return 1; }; }

prefix=/opt/valounari-test
dest=$work/dest
if ! DESTDIR=$dest cmake --install "$build" --prefix $prefix --strip >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  echo "FAIL: cmake --install"
  exit 1
fi
top=$dest$prefix
app_id=$(sed -n 's/^VL_APP_ID:STRING=//p' "$build/CMakeCache.txt")
expected=(bin/valounari share/man/man6/valounari.6 share/applications/valounari.desktop
          "share/metainfo/$app_id.metainfo.xml" share/doc/valounari/copyright)
sizes=(16 32 48 64 128 256 512)
for size in "${sizes[@]}"; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/valounari.png")
done
expected+=(share/icons/hicolor/scalable/apps/valounari.svg)
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
expected+=("$libdir/valounari/valounari-png.so")
if [ -e "$build/valounari-window.so" ]; then
  expected+=("$libdir/valounari/valounari-window.so")
fi
for file in "${expected[@]}"; do
  [ -f "$top/$file" ] || fail "not installed: $file"
done
[ -x "$top/bin/valounari" ] || fail "the program is not executable"
if have readelf "the program's stripping is not checked"; then
  sections=$(readelf -S "$top/bin/valounari")
  grep -q '\.symtab' <<<"$sections" && fail "the installed program is not stripped"
fi
# /opt/valounari-test/bin is on no one's PATH, so the menu must start the program by its path.
grep -qx "Exec=$prefix/bin/valounari" "$top/share/applications/valounari.desktop" ||
  fail "the desktop entry's $(grep '^Exec=' "$top/share/applications/valounari.desktop")" \
    "is not the installed program"
# A staged install leaves the caches of the prefix it names alone, even where that exists.
host=$work/host
mkdir -p "$host/share/icons/hicolor" "$host/share/applications"
DESTDIR=$work/staged cmake --install "$build" --prefix "$host" >/dev/null 2>&1 ||
  fail "cmake --install, staged for $host"
for cache in share/icons/hicolor/icon-theme.cache share/applications/mimeinfo.cache; do
  [ -e "$host/$cache" ] || [ -e "$work/staged$host/$cache" ] &&
    fail "a staged install (DESTDIR) made $cache"
done

# One version everywhere: --version's first line, the manual page's header, the release.
version=$("$top/bin/valounari" --version | head -1)
[[ $version =~ ^valounari\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version says '$version'"
number=${version#valounari }
grep -q "^\.TH VALOUNARI 6 \"[0-9-]*\" \"valounari $number\"" "$top/share/man/man6/valounari.6" ||
  fail "the manual page's header lacks version $number"
grep -q "<release version=\"$number\"" "$top/share/metainfo/$app_id.metainfo.xml" ||
  fail "the metainfo's release is not $number"
grep -q "^project(valounari VERSION $number " "$root/CMakeLists.txt" ||
  fail "project() does not say $number"
if [ -f "$root/debian/changelog" ]; then
  head -1 "$root/debian/changelog" | grep -q "^valounari ($number)" ||
    fail "debian/changelog's first entry is not version $number"
fi
grep -qx "Version: *$number" "$root/rpm/valounari.recipe" ||
  fail "rpm/valounari.recipe's Version is not $number"
cmp -s "$top/share/doc/valounari/copyright" "$root/debian/copyright" || fail "copyright differs"

# The installed program finds what it needs from where it is installed, its PNG writer too.
printf 'idle\nkey Space\nidle\ntype 5\\r\nidle\ntype 845555688688665456554486\n' >"$work/win.keys"
"$top/bin/valounari" --headless --keys "$work/win.keys" --screen-text "$work/win.txt" \
  --screenshot "$work/win.png" || fail "the installed program's headless game: status $?"
grep -q "Vyhral jste" "$work/win.txt" 2>/dev/null || fail "the installed program did not win"
[ "$(head -c 8 "$work/win.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "the installed program wrote no PNG"

# Pedantic, and nothing but informational notes, apart from the home page that the project does
# not have yet (newer validators warn of it).
if have appstreamcli "the metainfo is not validated"; then
  appstreamcli validate --pedantic --no-net "$top/share/metainfo/$app_id.metainfo.xml" \
    >"$work/as.log" 2>&1
  if grep -E '^[EW]:' "$work/as.log" | grep -qv ': url-homepage-missing$'; then
    cat "$work/as.log"
    fail "appstreamcli validate --pedantic"
  fi
fi
if have desktop-file-validate "the desktop entry is not validated"; then
  desktop-file-validate "$top/share/applications/valounari.desktop" ||
    fail "desktop-file-validate"
fi
if have man "the manual page is not checked"; then
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$top/share/man/man6/valounari.6" \
    >"$work/man.txt" 2>"$work/man.err"
  [ -s "$work/man.err" ] && { cat "$work/man.err"; fail "man warns about the manual page"; }
  grep -q "EXIT STATUS" "$work/man.txt" || fail "the manual page does not render"
fi

# The icons are their size, and still what tools/make-icons.sh draws from the title; the
# scalable one is exactly what it draws now, and an SVG that renders.
if have identify "the icons are not checked" && have compare "the icons are not checked" &&
    have rsvg-convert "the icons are not checked"; then
  bash "$root/tools/make-icons.sh" "$program" "$work/icons" || fail "tools/make-icons.sh"
  for size in "${sizes[@]}"; do
    icon=$top/share/icons/hicolor/${size}x${size}/apps/valounari.png
    [ "$(identify -format '%wx%h %[channels]' "$icon")" = "${size}x${size} srgba" ] ||
      fail "icon $size is $(identify -format '%wx%h %[channels]' "$icon")"
    differing=$(compare -metric AE -fuzz 2% "$icon" "$work/icons/${size}x${size}/apps/valounari.png" \
      null: 2>&1)
    [ "$differing" = 0 ] || fail "icon $size is not the title's ($differing pixels differ)"
  done
  svg=$top/share/icons/hicolor/scalable/apps/valounari.svg
  cmp -s "$svg" "$work/icons/scalable/apps/valounari.svg" ||
    fail "the scalable icon is not what tools/make-icons.sh draws from the title now"
  rsvg-convert -w 48 "$svg" -o "$work/svg48.png" || fail "the scalable icon does not render"
fi

# For this system: no DESTDIR, a prefix with a blank (quoted in Exec), the caches refreshed;
# then the uninstall target removes every file installed and the program's own folders.
system="$work/for this system"
if cmake --install "$build" --prefix "$system" --strip >"$work/system.log" 2>&1; then
  grep -qxF "Exec=\"$system/bin/valounari\"" "$system/share/applications/valounari.desktop" ||
    fail "the desktop entry's $(grep '^Exec=' "$system/share/applications/valounari.desktop")" \
      "is not the installed program, quoted"
  if have gtk-update-icon-cache "the icon cache is not checked"; then
    [ -f "$system/share/icons/hicolor/icon-theme.cache" ] || fail "no icon cache was made"
  fi
  if have update-desktop-database "the desktop database is not checked"; then
    [ -f "$system/share/applications/mimeinfo.cache" ] || fail "no desktop database was made"
  fi
  if cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
    left=$(find "$system" -name '*valounari*')
    [ -z "$left" ] && [ ! -e "$system/share/icons/hicolor/icon-theme.cache" ] ||
      fail "uninstalling left $left $(ls "$system/share/icons/hicolor/icon-theme.cache" 2>/dev/null)"
  else
    cat "$work/uninstall.log"
    fail "the uninstall target"
  fi
else
  cat "$work/system.log"
  fail "cmake --install without DESTDIR"
fi

finish "install"
