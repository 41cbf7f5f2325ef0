#!/usr/bin/env bash
# tvhost's command line: each row runs tvhost once and checks the exit status
# and what standard output and standard error must contain.
# usage: cli.sh TVHOST
set -u
tvhost=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tvhost-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'EstPair(2)\nnulle\n' >a.tl
printf 'EstImpair(3)\nInconnue(1)\n' >b.tl
printf 'EstPair(2)\n// a comment\n\nDateVersChaine("20240101")\n' >tour.tl
nl=$'\n'
failed=0

# row STATUS STDIN OUT ERR ARGS...: OUT and ERR must appear in the streams
# ("" checks nothing); STDIN is fed to tvhost ("" for none).
row() {
  local status=$1 input=$2 out=$3 err=$4
  shift 4
  local rc
  printf '%s' "$input" | "$tvhost" "$@" >out.txt 2>err.txt
  rc=$?
  local why=""
  [ "$rc" = "$status" ] || why="status $rc, not $status"
  [ -z "$out" ] || [[ "$(tr -d '\r' <out.txt)" == *"$out"* ]] || why="$why; standard output lacks: $out"
  [ -z "$err" ] || [[ "$(tr -d '\r' <err.txt)" == *"$err"* ]] || why="$why; standard error lacks: $err"
  if [ -n "$why" ]; then
    echo "FAIL tvhost $*: ${why#; }"
    echo "--- stdout"; cat out.txt
    echo "--- stderr"; cat err.txt
    failed=1
  fi
}

row 0 "" "tvhost " "" --version
row 0 "" "usage: tvhost" "" --lang en --help
row 0 "" "usage : tvhost" "" --help
row 0 "" "7" "" -e '1 + 2 * 3'
# The host's own mistakes: standard error, FILE:LINE:, status 1, in the
# language asked for (French by default, as the component's messages).
row 1 "" "" "-e:1: nom inconnu nulle" -e nulle
row 1 "" "" "-e:2: unknown name nulle" --lang en -e 'EstPair(2)' -e nulle
row 1 "" "1" "a.tl:2: unknown name nulle${nl}b.tl:2: unknown function Inconnue" --lang en a.tl b.tl
# A routine's error record stays the statement's value; --strict makes it a
# failure.
row 0 "" "error 1: " "" -e 'DateVersChaine("2024")'
row 1 "" "error 1: " "" --strict -e 'DateVersChaine("2024")'
# "-" and a pipe read the script from standard input.
row 1 "EstPair(2)${nl}nulle${nl}" "1" "<stdin>:2: unknown name nulle" --lang en -
row 0 "EstPair(2)${nl}" "1" "" --lang en
row 2 "" "" "cannot open missing.tl" --lang en missing.tl
row 2 "" "" "option inconnue --bogus" --bogus
row 2 "" "" "unknown option --bogus" --lang en --bogus
# --echo: statements before their values, strings quoted, comments kept.
row 0 "" "> EstPair(2)${nl}1${nl}// a comment${nl}${nl}> DateVersChaine(\"20240101\")${nl}\"01/01/2024\"" "" --echo tour.tl
row 0 "" "" "" -e 'quit' -e 'nulle'

# The headless desktop as a PNG: at exit, and by the command.
if "$tvhost" --screenshot shot.png -e '1' >/dev/null 2>err.txt; then
  [ "$(head -c 8 shot.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    { echo "FAIL --screenshot: not a PNG"; failed=1; }
  row 0 "" "cmd.png: " "" -e 'screenshot cmd.png'
  [ -s cmd.png ] || { echo "FAIL screenshot: no cmd.png"; failed=1; }
elif grep -q "sans libpng\|sans affichage" err.txt; then
  echo "screenshot not in this build: $(cat err.txt)"
else
  echo "FAIL --screenshot:"; cat err.txt; failed=1
fi

[ "$failed" = 0 ] && echo "ok"
exit $failed
