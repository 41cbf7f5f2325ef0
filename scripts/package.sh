#!/usr/bin/env bash
# Builds the release packages into build/packages: the Debian package of the
# Linux build (tvstd_<version>_<arch>.deb) and the ZIP of the win32 build
# (tvstd-<version>-win32.zip). Build trees that already exist are reused.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build/packages
mkdir -p "$out"
for preset in native win32; do
  tree=build/$preset
  [ -f "$tree/CMakeCache.txt" ] || cmake --preset "$preset" >/dev/null
  cmake --build "$tree" -j"${JOBS:-4}"
  # cpack stages and writes in a folder of the tree; only the packages move.
  # Its install step writes the tree's manifest; leave the tree as it was.
  manifest=$tree/install_manifest.txt
  had_manifest=0
  [ -e "$manifest" ] && had_manifest=1
  rm -rf "$tree/package"
  (cd "$tree" && cpack -B "$PWD/package" >/dev/null)
  [ $had_manifest = 1 ] || rm -f "$manifest"
  find "$tree/package" -maxdepth 1 -type f \( -name '*.deb' -o -name '*.zip' \) -exec mv -f {} "$out/" \;
  rm -rf "$tree/package"
done
ls "$out"
