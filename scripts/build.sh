#!/usr/bin/env bash
# Configures and builds Parvix into a build folder (default: build).
#   scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
# PARVIX_TARGETS names the targets to build (separated by blanks); unset, everything is built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build}"
shift || true
jobs="${PARVIX_JOBS:-$(nproc)}"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${PARVIX_BUILD_TYPE:-RelWithDebInfo}" \
  -DPARVIX_WERROR="${PARVIX_WERROR:-ON}" "$@" >/dev/null
# shellcheck disable=SC2086  # the targets are words
ninja -C "$dir" -j "$jobs" ${PARVIX_TARGETS:-}
