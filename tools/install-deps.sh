#!/usr/bin/env bash
# Installs the Debian packages that one kind of work on valounari needs, only those missing.
#   tools/install-deps.sh [GROUP]...          (no GROUP: check)
#   tools/install-deps.sh --list [GROUP]...   prints the groups' packages, installs nothing
# Each group is one line below; "@other" takes in another group's packages. To add a kind of
# work, add a line (and its name to `order`, for the usage text).
set -euo pipefail

declare -A groups=(
  # Building and playing the game: compiler, CMake, the libraries, the fonts built into it.
  [play]="build-essential cmake libpng-dev zlib1g-dev libsdl2-dev libx11-dev
          console-setup-linux unifont"
  # Every test: GoogleTest, the window under a virtual X server, the installed files' checks,
  # Node for the page's scripts, weston for the window on Wayland (with and without input).
  [check]="@play libgtest-dev libgmock-dev xvfb xdotool x11-utils x11-xserver-utils openbox
           imagemagick librsvg2-bin zopfli python3 appstream desktop-file-utils gtk-update-icon-cache
           man-db nodejs weston"
  # The Debian package's build and check (tools/check-deb.sh).
  # autopkgtest runs the package's own tests with its null runner; rpm builds the rpm recipe.
  [deb]="@play dpkg-dev debhelper fakeroot lintian autopkgtest rpm"
  # Benchmarks (Google Benchmark; the window's under Xvfb, its key-to-damage probe on XTest and
  # DAMAGE).
  [bench]="@play libbenchmark-dev xvfb xdotool libxtst-dev libxdamage-dev"
  # libFuzzer: clang and its sanitizer run-times.
  [fuzz]="@play clang libclang-rt-14-dev"
  # The web page: Emscripten (with Node and acorn for its tools) and, for its browser tests,
  # Chromium with its driver, WebKitGTK's driver (its MiniBrowser under Xvfb), Firefox ESR (driven
  # through its own protocol), Selenium and Pillow for Debian's own Python.
  [web]="@play emscripten nodejs node-acorn chromium chromium-driver webkit2gtk-driver xvfb
         firefox-esr python3-selenium python3-pil"
)
order=(play check deb bench fuzz web)

usage() {
  echo "usage: tools/install-deps.sh [--list] [GROUP]...   groups: ${order[*]}" >&2
  exit 2
}

# The packages of a group and of the groups it takes in, once each.
declare -A seen=()
packages=()
add_group() {
  [ -n "${groups[$1]+set}" ] || { echo "install-deps.sh: no group '$1'" >&2; usage; }
  local item
  for item in ${groups[$1]}; do
    if [[ $item == @* ]]; then
      add_group "${item#@}"
    elif [ -z "${seen[$item]+set}" ]; then
      seen[$item]=1
      packages+=("$item")
    fi
  done
}
list=""
if [ "${1:-}" = --list ]; then
  list=yes
  shift
fi
[ $# -gt 0 ] || set -- check
for group in "$@"; do
  case $group in -h | --help) usage ;; esac
  add_group "$group"
done

if [ -n "$list" ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  {
    echo "install-deps.sh: no apt-get here, so nothing was installed. For '$*' install, with"
    echo "your system's package manager, what these Debian packages hold:"
    printf '  %s\n' "${packages[@]}"
    echo "then run the make command again; CMake names anything still missing."
  } >&2
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "install-deps.sh: missing packages, and not root and no sudo; as root run:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "install-deps.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
