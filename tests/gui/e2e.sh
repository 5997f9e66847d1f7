#!/usr/bin/env bash
# Starts the real viewer on a layout under a virtual X server and checks a screenshot of the
# screen is not blank (with a net name: that entering it in the net drop-down lights the net up;
# with "--keys": that the keys and the context menu work over the board; with "--linked": that
# the top and the bottom side by side zoom together; with "--scale N": that
# the board shows and reads out on a screen of N device pixels per pixel; with "--search NAME":
# that the search box finds and marks the part NAME; with "--recent": that the layout, once opened,
# is opened again from File › "Recent layouts" in a run started without it; with "--export": that
# File › "Export" › "Bill of materials (CSV)..." writes a bill that reads back; with "--note": that
# a note added on a pin through the context menu is marked, also after a restart; with "--compare":
# that File › "Compare with..." on a changed copy of the layout marks the changed parts).
# Exit 77 (skipped) where Xvfb is missing.
set -u
shot="$1"; viewer="$2"; layout="$3"
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found: end-to-end test skipped (install xvfb)"
  exit 77
fi
unset QT_QPA_PLATFORM
# The viewer keeps its settings in a folder of this run's own, never in the user's, and starts
# from none: a window place kept by another run would move what the screenshots look for.
XDG_CONFIG_HOME="$(mktemp -d)"
export XDG_CONFIG_HOME
# The notes it keeps too.
export XDG_DATA_HOME="$XDG_CONFIG_HOME/data"
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT
export PARVIX_E2E_OUT="${TMPDIR:-/tmp}/parvix-e2e-$$.png"
shift 3
xvfb-run -a -s "-screen 0 1280x900x24" "$shot" "$viewer" "$layout" "$@"
rc=$?
echo "screenshot: $PARVIX_E2E_OUT"
exit $rc
