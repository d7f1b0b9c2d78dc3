#!/usr/bin/env bash
# Installs the Debian packages the web page's build and its browser tests need, only those
# missing: Emscripten (with Node and acorn for its tools), the font sources, Chromium with its
# driver, and Selenium and Pillow for Debian's own Python.
set -euo pipefail
packages=(emscripten nodejs node-acorn build-essential cmake zlib1g-dev console-setup-linux
          unifont chromium chromium-driver python3-selenium python3-pil)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
