#!/usr/bin/env bash
# Builds the component and the reference host, then runs the demo script with
# every statement shown before its value, so that it reads as a tour. The
# build says nothing unless it fails; options go to tvhost (--lang en...).
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { scripts/setup.sh && cmake --preset native && cmake --build build/native -j"$(nproc)"; } \
  >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo: the build failed (its output is above)" >&2
  exit 1
fi
build/native/tvhost --echo "$@" examples/demo.tl
