#!/usr/bin/env bash
# Wine environment of a win32 build tree: a 32-bit prefix, an Xvfb display and a
# persistent wineserver, kept under STATE (default BUILD/wine).
#   wine-env.sh start BUILD_OR_STATE   create what is missing, start the servers
#   wine-env.sh stop  BUILD_OR_STATE   stop them
set -u
cmd=$1
state=$(realpath -m "$2")
[ -d "$state/CMakeFiles" ] && state=$state/wine
mkdir -p "$state"
export WINEPREFIX=$state/prefix WINEARCH=win32 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d"

start_display() {
  if [ -f "$state/xvfb.pid" ] && kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null; then return 0; fi
  exec 5>"$state/displayfd"
  # The servers must not inherit the lock's descriptor, or they would hold the
  # lock for their whole life.
  setsid Xvfb -displayfd 5 -nolisten tcp -screen 0 1024x768x24 >"$state/xvfb.log" 2>&1 </dev/null 9>&- &
  echo $! >"$state/xvfb.pid"
  for _ in $(seq 100); do
    [ -s "$state/displayfd" ] && break
    sleep 0.1
  done
  exec 5>&-
  echo ":$(head -n1 "$state/displayfd" | tr -d '[:space:]')" >"$state/display"
}

make_prefix() {
  [ -f "$WINEPREFIX/.tvstd-ready" ] && return 0
  wineboot -i >"$state/wineboot.log" 2>&1 </dev/null 9>&-
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >>"$state/wineboot.log" 2>&1 </dev/null 9>&-
  wineserver -w 9>&-
  touch "$WINEPREFIX/.tvstd-ready"
}

case $cmd in
  start)
    (
      flock 9
      make_prefix
      start_display
      export DISPLAY=$(cat "$state/display")
      setsid wineserver -p >/dev/null 2>&1 </dev/null 9>&-
    ) 9>"$state/lock"
    ;;
  stop)
    wineserver -k >/dev/null 2>&1 || true
    if [ -f "$state/xvfb.pid" ]; then
      kill "$(cat "$state/xvfb.pid")" 2>/dev/null || true
      rm -f "$state/xvfb.pid" "$state/display"
    fi
    ;;
esac
exit 0
