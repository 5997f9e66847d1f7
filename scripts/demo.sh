#!/usr/bin/env bash
# Sets up the machine, builds Parvix and opens the viewer on the bundled demo layout.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
# Only what the demo runs: the viewer and the command-line tool (with its render module). The
# tests and benchmarks are built by scripts/test.sh, in the same build folder.
PARVIX_TARGETS="parvix parvix-cli" "$root/scripts/build.sh" "$root/build"
demo="$root/demo/demo.zip-px"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" = "" ]; then
  echo "No display found: the viewer needs a desktop session." >&2
  echo "Without one, run it under a virtual X server:  xvfb-run -a $root/build/src/app/parvix $demo" >&2
  echo "Headless summary of the demo layout:" >&2
  exec "$root/build/src/cli/parvix-cli" info "$demo"
fi
exec "$root/build/src/app/parvix" "$demo"
