#!/usr/bin/env bash
# Builds the release packages with scripts/package.sh and uses them the way a
# host developer would:
#   - the Debian package: installed with dpkg (as root only), the example C
#     host built against the system paths (CMake package with no prefix, and
#     pkg-config) and run, tvstd --version from the system's PATH; then
#     purged, and nothing of it may be left (files, its folders, dpkg's record);
#   - the ZIP: unpacked, its tvstd.exe --version and the example host (built
#     with mingw-w64 against the unpacked headers and import library) run
#     under a Wine of its own.
# Whatever fails, the package is removed and the temporary folder goes.
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tvstd-packages.XXXXXX")
installed=0
wine_started=0
cleanup() {
  if [ $installed = 1 ]; then
    dpkg -P tvstd >/dev/null || echo "could not remove the tvstd package" >&2
  fi
  [ $wine_started = 0 ] || "$src/cmake/wine-env.sh" stop "$work/wine" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$*" >&2
  exit 1
}

"$src/scripts/package.sh" >/dev/null
version=$(sed -n 's/^project(tvstd VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
deb=$(ls "$src"/build/packages/tvstd_"$version"_*.deb)
zip=$src/build/packages/tvstd-$version-win32.zip
[ -f "$zip" ] || fail "no ZIP: $zip"

expected=$'1\n01/01/2024'
check() {
  local what=$1 out
  shift
  out=$("$@" | tr -d '\r')
  [ "$out" = "$expected" ] || fail "$(printf '%s: expected\n%s\ngot\n%s' "$what" "$expected" "$out")"
}

# --- The Debian package -------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
for dep in libc6 libsqlite3-0 libstdc++6; do
  tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$dep" ||
    fail "$deb does not depend on $dep: $depends"
done
contents=$(dpkg-deb -c "$deb")
for f in /usr/lib/libtv553std.so.5.5.3 /usr/lib/libtv553std.so.5 /usr/lib/libtv553std.so \
  /usr/include/tvstd/abi.h /usr/bin/tvhost /usr/bin/tvstd /usr/share/man/man1/tvstd.1 \
  /usr/share/man/man1/tvhost.1 /usr/share/doc/tvstd/LICENSE /usr/lib/cmake/tvstd/tvstdConfig.cmake \
  /usr/lib/pkgconfig/tvstd.pc; do
  grep -q " \.$f\( \|$\)" <<<"$contents" || fail "$deb lacks $f"
done

if [ "$(id -u)" != 0 ]; then
  echo "not root: the Debian package is built and checked but not installed"
elif dpkg-query -W -f='${Status}' tvstd 2>/dev/null | grep -q 'ok installed'; then
  # Someone else's installation is left alone.
  echo "tvstd is already installed on this machine: not installing the package"
else
  installed=1
  dpkg -i "$deb" >/dev/null
  dpkg-query -L tvstd >"$work/files"

  cmake -S "$src/examples/c-host" -B "$work/cmake" -G Ninja >/dev/null
  cmake --build "$work/cmake" >/dev/null
  check "installed package, CMake package" "$work/cmake/host"

  flags=$(pkg-config --cflags --libs tvstd)
  # shellcheck disable=SC2086
  cc -std=c99 -Wall -Wextra -Werror "$src/examples/c-host/host.c" $flags -o "$work/pc-host"
  check "installed package, pkg-config" "$work/pc-host"

  [ "$(command -v tvstd)" = /usr/bin/tvstd ] || fail "tvstd on PATH: $(command -v tvstd)"
  tvstd --version >/dev/null

  dpkg -P tvstd >/dev/null
  installed=0
  if dpkg-query -W tvstd >/dev/null 2>&1; then
    fail "tvstd still known to dpkg after dpkg -P"
  fi
  # Shared folders (/usr/lib, ...) stay; the package's own ones must go.
  while read -r f; do
    if [ -d "$f" ] && [ ! -L "$f" ] && [ "$(basename "$f")" != tvstd ]; then continue; fi
    if [ -e "$f" ] || [ -L "$f" ]; then fail "left after dpkg -P: $f"; fi
  done <"$work/files"
fi

# --- The ZIP -------------------------------------------------------------------
unzip -q "$zip" -d "$work/zip"
root=$work/zip/tvstd-$version-win32
for f in bin/TV553STD.DLL bin/tvhost.exe bin/tvstd.exe lib/libTV553STD.dll.a lib/TV553STD.def \
  include/tvstd/abi.h share/doc/tvstd/README.md share/doc/tvstd/LICENSE; do
  [ -e "$root/$f" ] || fail "not in the ZIP: $f"
done
i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror "$src/examples/c-host/host.c" \
  -I"$root/include" -L"$root/lib" -lTV553STD -o "$root/bin/host.exe"
wine_started=1
"$src/cmake/wine-env.sh" start "$work/wine" >/dev/null
emulator=("$src/cmake/wine-run.sh" "$work/wine")
"${emulator[@]}" "$root/bin/tvstd.exe" --version >/dev/null
check "ZIP, mingw-w64 host" "${emulator[@]}" "$root/bin/host.exe"
