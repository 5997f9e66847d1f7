#!/usr/bin/env bash
# Installs everything Parvix needs to build, test and run on Debian 12. Idempotent: when every
# package is there it only checks and returns. Needs root for apt-get (uses sudo when not root).
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-svg-dev qt6-pdf-dev libgl-dev libzip-dev
  clang-14 libgtest-dev libgmock-dev libbenchmark-dev libclang-rt-14-dev
  fonts-liberation xvfb xauth xdotool zip python3
  xdg-utils shared-mime-info desktop-file-utils libglib2.0-bin dpkg-dev g++-mingw-w64-x86-64
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  asroot=()
elif command -v sudo >/dev/null 2>&1; then
  asroot=(sudo)
else
  echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${asroot[@]}" apt-get update -qq
"${asroot[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
