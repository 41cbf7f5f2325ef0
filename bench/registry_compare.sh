#!/usr/bin/env bash
# Runs the registry workload natively (database store) and under Wine (its
# registry) in one go and prints each phase as a ratio, native over Wine.
# Needs the bench and win32 presets built: cmake --build build/bench build/win32.
set -euo pipefail
cd "$(dirname "$0")/.."
export TVSTD_REGISTRY=$(mktemp -d)/registry.db
native=$(build/bench/bench/registry_perf)
wine=$(cmake/wine-run.sh build/win32/wine build/win32/bench/registry_perf.exe | tr -d '\r')
echo "native:"; echo "$native"
echo "wine:"; echo "$wine"
# The phases' lines (the ones with a rate), side by side.
paste <(echo "$native" | grep 'per second$') <(echo "$wine" | grep 'per second$') |
  awk '{ printf "ratio %-6s native/wine %.2f\n", $1, $6 / $14 }'
