#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine (run as root):
# the toolchains, Wine, python3 (the DLL's string table is written at build
# time; the Python binding is installed and tested with Debian's pip, setuptools
# and pytest), the independent LHA tools the compaction tests
# check our streams against, and what the packages are made and checked with
# (dpkg-shlibdeps, zip, unzip); the libraries of the desktop bridges (X11,
# XTest, SDL2, libpng) and of the format bridges (libarchive, libxlsxwriter,
# FUSE) with the peers their tests compare against (xclip, bsdtar, openpyxl),
# tmux for the shell's terminal test, hyperfine, gnuplot and compress (ncompress) for the
# benchmark comparison.
# Does nothing when everything is already there.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev libbenchmark-dev
          libsqlite3-dev libreadline-dev libfreetype-dev libfontconfig-dev clang libclang-rt-14-dev
          g++-mingw-w64-i686-posix wine wine32:i386 xvfb xauth
          python3 python3-pytest python3-setuptools python3-wheel python3-pip
          lhasa 7zip jlha-utils dpkg-dev zip unzip
          libpng-dev tmux libx11-dev libxtst-dev libsdl2-dev xclip
          libarchive-dev libarchive-tools libxlsxwriter-dev libfuse3-dev fuse3 python3-openpyxl
          python3-xlrd ncompress
          hyperfine gnuplot-nox)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
