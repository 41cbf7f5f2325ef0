#!/usr/bin/env bash
# The host on a display of its own (an Xvfb started here on a free display
# number): text put on the clipboard by tvhost is read by another X program
# while the host still runs, and text another program copied is read by
# tvhost. The host is kept alive by a statement that waits: a silent WAV
# played to the end through SDL's disk driver.
#   x11_acceptance.sh BUILD   (the native build tree, holding tvhost)
set -u
build=$(realpath "$1")
for tool in Xvfb xclip python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "x11 acceptance: $tool missing, skipped"
    exit 0
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tvstd-x11.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
exec 5>"$work/displayfd"
Xvfb -displayfd 5 -nolisten tcp -screen 0 320x240x24 >"$work/xvfb.log" 2>&1 </dev/null &
xvfb=$!
exec 5>&-
for _ in $(seq 100); do
  [ -s "$work/displayfd" ] && break
  sleep 0.1
done
export DISPLAY=:$(head -n1 "$work/displayfd" | tr -d '[:space:]')
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/audio.raw
unset TVSTD_CLIPBOARD TVSTD_SOUND
status=0
fail() {
  echo "x11 acceptance: $*"
  status=1
}

# Three seconds of silence, 8 kHz mono 8-bit.
python3 - "$work/wait.wav" <<'PY'
import struct, sys
data = b"\x80" * 24000
fmt = struct.pack("<HHIIHH", 1, 1, 8000, 8000, 1, 8)
body = b"WAVEfmt " + struct.pack("<I", 16) + fmt + b"data" + struct.pack("<I", len(data)) + data
open(sys.argv[1], "wb").write(b"RIFF" + struct.pack("<I", len(body)) + body)
PY

"$build/tvhost" -e 'VersPressePapier("héllo")' \
  -e "MciExecute(\"open \"\"$work/wait.wav\"\" type waveaudio alias pause\")" \
  -e 'MciExecute("play pause wait")' >"$work/host.out" 2>&1 &
host=$!
# Once the host owns the selection (asked before, xclip would fall back from
# UTF8_STRING to STRING when the first answer is that there is no owner).
for _ in $(seq 50); do
  timeout 5 xclip -o -selection clipboard -t TARGETS 2>/dev/null | grep -qx UTF8_STRING && break
  sleep 0.05
done
got=$(timeout 5 xclip -o -selection clipboard 2>/dev/null)
kill -0 "$host" 2>/dev/null || fail "the host ended before the clipboard was read"
[ "$got" = "héllo" ] || fail "xclip read '$got' instead of 'héllo'"
wait "$host" || fail "tvhost failed: $(cat "$work/host.out")"
# Three statements, each true: the wait was played to its end.
[ "$(grep -c '^1$' "$work/host.out")" = 3 ] || fail "the statements answered: $(cat "$work/host.out")"

printf abc | xclip -selection clipboard >/dev/null 2>&1
out=$("$build/tvhost" -e 'PressePapier()' 2>&1)
[ "$out" = "abc" ] || fail "PressePapier() gave '$out' instead of 'abc'"
[ $status = 0 ] && echo "x11 acceptance: passed"
exit $status
