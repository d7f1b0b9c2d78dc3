#!/usr/bin/env bash
# Builds the Debian source and binary packages from a clean copy of the tree (dpkg-buildpackage
# -us -uc), checks them with lintian --pedantic (no error, no warning), and as root installs the
# package, runs its autopkgtest (debian/tests) on the installed program with autopkgtest's null
# runner, and removes it again. Before that the rpm recipe is built with rpmbuild.
#   tools/check-deb.sh          (make check-deb; CI runs it)
# Says SKIP and exits 0 without dpkg-buildpackage or lintian.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
for tool in dpkg-buildpackage lintian autopkgtest; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (tools/install-deps.sh deb installs it)"; exit 0; }
done
scratch=$(mktemp -d)
installed=""
cleanup() {
  if [ -n "$installed" ]; then
    apt-get -o DPkg::Lock::Timeout=600 remove -y -qq valounari >/dev/null ||
      echo "check-deb: could not remove the test install of valounari"
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Build-Depends are what tools/install-deps.sh play installs for a build, less the compiler
# (build-essential) and plus debhelper.
want=$(bash "$root/tools/install-deps.sh" --list play | grep -vx build-essential | sort)
have=$(sed -n '/^Build-Depends:/,/^[A-Z]/p' "$root/debian/control" | sed 's/^Build-Depends://' |
  tr ',' '\n' | sed 's/(.*)//; s/[[:space:]]//g' | grep -v '^$' | grep -v '^debhelper-compat$' |
  grep -v ':' | sort)
[ "$want" = "$have" ] ||
  fail "Build-Depends differ from the play group: $(diff <(echo "$want") <(echo "$have") | grep '^[<>]' | tr '\n' ' ')"

# The tree as committed plus what is new and not ignored; no build folders.
mkdir "$scratch/valounari"
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  (cd "$root" && git ls-files -co --exclude-standard -z) |
    (cd "$root" && tar --null -T - -cf -) | tar -C "$scratch/valounari" -xf -
else
  tar -C "$root" --exclude='./build*' --exclude=./obj-\* -cf - . | tar -C "$scratch/valounari" -xf -
fi

# The rpm recipe, built by rpmbuild (without its BuildRequires, which dpkg holds here) from a
# tarball of the same tree; its %check plays the package's headless games.
version=$(sed -n 's/^Version: *//p' "$root/rpm/valounari.recipe")
if command -v rpmbuild >/dev/null; then
  echo "check-deb: rpmbuild -bb rpm/valounari.recipe"
  mkdir -p "$scratch/rpm/tmp"
  tar -C "$scratch" --transform "s|^valounari|valounari-$version|" -czf \
    "$scratch/rpm/valounari-$version.tar.gz" valounari
  rpmbuild -bb --nodeps --define "_topdir $scratch/rpm" --define "_sourcedir $scratch/rpm" \
    --define "_tmppath $scratch/rpm/tmp" "$root/rpm/valounari.recipe" >"$scratch/rpm.log" 2>&1 ||
    { tail -40 "$scratch/rpm.log"; fail "rpmbuild"; }
  rpm=$(ls "$scratch/rpm/RPMS/"*/valounari-"$version"-*.rpm)
  # Lists read whole first: grep -q stops reading at its match, and pipefail would count the
  # writer's broken pipe as a failure.
  rpm -qp --requires "$rpm" >"$scratch/rpm.requires" 2>/dev/null
  rpm -qlp "$rpm" >"$scratch/rpm.contents" 2>/dev/null
  grep -q '^libstdc++' "$scratch/rpm.requires" ||
    fail "the rpm's program does not use the system's libstdc++"
  for file in /usr/bin/valounari /valounari/valounari-window.so /valounari/valounari-png.so \
      /usr/share/icons/hicolor/scalable/apps/valounari.svg /usr/share/licenses/; do
    grep -q "$file" "$scratch/rpm.contents" || fail "the rpm lacks $file"
  done
else
  echo "check-deb: no rpmbuild (Debian's rpm package), so the rpm recipe is not built"
fi

echo "check-deb: dpkg-buildpackage -us -uc"
(cd "$scratch/valounari" &&
  DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc >"$scratch/build.log" 2>&1) ||
  { tail -40 "$scratch/build.log"; fail "dpkg-buildpackage"; }
deb=$(ls "$scratch"/valounari_*.deb)
changes=$(ls "$scratch"/valounari_*.changes)

# Informational tags that stay are overridden with their reason in debian/*lintian-overrides.
lintian --pedantic --display-info --fail-on error,warning "$changes" | tee "$scratch/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors or warnings"
echo "check-deb: lintian: $(grep -c '^E:' "$scratch/lintian.log") errors," \
  "$(grep -c '^W:' "$scratch/lintian.log") warnings"

# The package holds what make install installs, in Debian's places.
dpkg-deb -c "$deb" >"$scratch/contents"
for file in usr/games/valounari usr/share/man/man6/valounari.6.gz \
    usr/share/applications/valounari.desktop usr/share/doc/valounari/copyright \
    usr/share/icons/hicolor/64x64/apps/valounari.png \
    usr/share/icons/hicolor/scalable/apps/valounari.svg usr/share/metainfo/ \
    /valounari/valounari-window.so /valounari/valounari-png.so; do
  grep -q "$file" "$scratch/contents" || fail "the package lacks $file"
done
dpkg-deb -f "$deb" Built-Using | grep -q "unifont (=" || fail "Built-Using does not name unifont"
dpkg-deb -f "$deb" Depends | grep -q "libstdc++6" ||
  fail "the package's program does not use the system's libstdc++"
# /usr/games is on the PATH, so the menu starts the program by its name.
desktop=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/valounari.desktop)
grep -qx 'Exec=valounari' <<<"$desktop" || fail "the desktop entry's Exec is not the program's name"

if [ "$(id -u)" -ne 0 ]; then
  echo "check-deb: not root, so the package is built and checked but not installed"
  exit 0
fi
if dpkg-query -W -f='${Status}' valounari 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-deb: valounari is installed already; leaving it alone, not installing the test build"
  exit 0
fi
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$deb" \
  >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "installing $deb"; }
installed=yes
version_text=$(/usr/games/valounari --version)
[ "${version_text%%$'\n'*}" = "valounari $(dpkg-deb -f "$deb" Version)" ] ||
  fail "the installed program's version is not the package's"
# The package's own tests, from its source package, on the installed package (no build).
autopkgtest --no-built-binaries --output-dir "$scratch/autopkgtest" "$(ls "$scratch"/valounari_*.dsc)" -- null \
  >"$scratch/autopkgtest.log" 2>&1 || { cat "$scratch/autopkgtest.log"; fail "autopkgtest"; }
grep -q '^headless-game *PASS' "$scratch/autopkgtest/summary" ||
  { cat "$scratch/autopkgtest.log"; fail "autopkgtest did not pass headless-game"; }
echo "check-deb: built (and the rpm), lintian-clean, installed, and its autopkgtest passed"
