#!/usr/bin/env bash
# Sets up the machine, builds Parvix and runs the whole test suite (headless).
#   scripts/test.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
dir="${1:-$root/build}"
shift || true
"$root/scripts/build.sh" "$dir" "$@"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure -j "${PARVIX_JOBS:-$(nproc)}" --timeout 300
