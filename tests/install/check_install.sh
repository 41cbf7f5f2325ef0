#!/usr/bin/env bash
# Installs a build tree to a prefix of its own and builds the example C host
# against it the ways a host developer would, then runs it:
#   check_install.sh native SOURCE BUILD
#     CMake package (CMAKE_PREFIX_PATH only) and pkg-config; the installed tvhost
#   check_install.sh win32 SOURCE BUILD EMULATOR...
#     mingw-w64 with -lTV553STD, run under Wine
set -euo pipefail
mode=$1 src=$2 build=$3
shift 3
work=$(mktemp -d "${TMPDIR:-/tmp}/tvstd-install.XXXXXX")
# Installing writes the build tree's manifest; leave the tree as it was.
manifest=$build/install_manifest.txt
had_manifest=0
[ -e "$manifest" ] && had_manifest=1
cleanup() {
  rm -rf "$work"
  [ $had_manifest = 1 ] || rm -f "$manifest"
}
trap cleanup EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=$'1\n01/01/2024'
check() {
  local what=$1 out
  shift
  out=$("$@" | tr -d '\r')
  if [ "$out" != "$expected" ]; then
    printf '%s: expected\n%s\ngot\n%s\n' "$what" "$expected" "$out" >&2
    exit 1
  fi
}

case $mode in
  native)
    for f in lib/libtv553std.so.5.5.3 lib/libtv553std.so.5 lib/libtv553std.so include/tvstd/abi.h \
      bin/tvhost bin/tvstd share/man/man1/tvstd.1 share/man/man1/tvhost.1 \
      share/doc/tvstd/LICENSE lib/cmake/tvstd/tvstdConfigVersion.cmake lib/pkgconfig/tvstd.pc; do
      [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
    done
    soname=$(objdump -p "$prefix/lib/libtv553std.so.5.5.3" | awk '$1 == "SONAME" { print $2 }')
    [ "$soname" = libtv553std.so.5 ] || { echo "SONAME: $soname" >&2; exit 1; }

    cmake -S "$src/examples/c-host" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work/cmake" >/dev/null
    check "CMake package, linked" "$work/cmake/host"
    check "CMake package, loaded" "$work/cmake/host" "$prefix/lib/libtv553std.so.5"

    flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs tvstd)
    # shellcheck disable=SC2086
    cc -std=c99 -Wall -Wextra -Werror "$src/examples/c-host/host.c" $flags -o "$work/pc-host"
    LD_LIBRARY_PATH=$prefix/lib check "pkg-config" "$work/pc-host"

    # The installed tvhost finds the installed library by itself.
    out=$("$prefix/bin/tvhost" --lang en -e 'IsEven(-4)')
    case $out in *1* | *[Tt]rue*) ;; *) echo "installed tvhost: $out" >&2; exit 1 ;; esac
    "$prefix/bin/tvstd" --version >/dev/null
    ;;
  win32)
    for f in bin/TV553STD.DLL lib/libTV553STD.dll.a lib/TV553STD.def include/tvstd/abi.h \
      bin/tvhost.exe bin/tvstd.exe lib/cmake/tvstd/tvstdConfig.cmake lib/pkgconfig/tvstd.pc; do
      [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
    done
    # Linked through the import library, beside the DLL.
    i686-w64-mingw32-gcc -std=c99 -Wall -Wextra -Werror "$src/examples/c-host/host.c" \
      -I"$prefix/include" -L"$prefix/lib" -lTV553STD -o "$prefix/bin/host.exe"
    check "mingw-w64, linked" "$@" "$prefix/bin/host.exe"
    check "mingw-w64, loaded" "$@" "$prefix/bin/host.exe" "$prefix/bin/TV553STD.DLL"
    ;;
esac
