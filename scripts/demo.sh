#!/usr/bin/env bash
# Builds the component and the reference host, then runs the demo script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset native >/dev/null
cmake --build build/native -j"$(nproc)"
exec build/native/tvhost "$@" examples/demo.tl
