#!/usr/bin/env bash
# Runs a cross-built program under Wine: wine-run.sh STATE program [args...].
# Wine's helper processes would hold on to our standard output and make callers
# wait for them, so the program's output goes through files.
state=$(realpath -m "$1")
shift
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$state/prefix/.tvstd-ready" ] || [ ! -f "$state/display" ] ||
   ! kill -0 "$(cat "$state/xvfb.pid" 2>/dev/null)" 2>/dev/null; then
  "$here/wine-env.sh" start "$state"
fi
export WINEPREFIX=$state/prefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"
export DISPLAY=$(cat "$state/display")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
wine "$@" >"$tmp/out" 2>"$tmp/err"
rc=$?
cat "$tmp/out"
cat "$tmp/err" >&2
exit $rc
