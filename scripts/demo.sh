#!/usr/bin/env bash
# Sets up the machine, builds Parvix and runs it on the bundled demo layout.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/src/cli/parvix-cli" info "$root/demo/board/board_rte.txt" --list-nets
