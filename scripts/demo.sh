#!/usr/bin/env bash
# Builds the component and the reference host, then runs the demo script with
# every statement shown before its value, so that it reads as a tour. The
# build says nothing unless it fails; options go to tvhost (--lang en...).
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
# The demo's files (an archive, a compacted and an encrypted copy) go to the
# temporary folder the component reports: one of the demo's own, removed after.
work=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$work"' EXIT
if ! { scripts/setup.sh && cmake --preset native && cmake --build build/native -j"$(nproc)"; } \
  >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed (its output is above)" >&2
  exit 1
fi
TMPDIR=$work build/native/tvhost --echo "$@" examples/demo.tl
