#!/usr/bin/env bash
# The real viewer started with "-r" registers into temporary XDG folders and ends with status 0
# (and with a non-zero status and a reason where it cannot write), all without a display.
set -u
viewer="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config"
fail() { echo "FAIL: $*"; exit 1; }

timeout 60 "$viewer" -r || fail "parvix -r ended with status $?"
grep -qx "Exec=$viewer %f" "$XDG_DATA_HOME/applications/parvix.desktop" ||
  fail "the desktop entry does not start $viewer"

touch "$tmp/file"
XDG_DATA_HOME="$tmp/file" timeout 60 "$viewer" -R 2>"$tmp/err" && fail "parvix -R succeeded without a writable data folder"
grep -q "$tmp/file" "$tmp/err" || fail "no reason on standard error: $(cat "$tmp/err")"
echo "ok"
