#!/usr/bin/env bash
# tvhost's prompt as a user meets it, typed into a terminal that tmux runs:
# help on a function, Tab completion, an expression, Ctrl-C on a half-typed
# line, the history, and Ctrl-D to leave. Each step waits for what the screen
# must then show. Exits 77 (skipped) without tmux.
# usage: repl_tmux.sh TVHOST
set -u
tvhost=$1
if ! command -v tmux >/dev/null 2>&1; then
  echo "tmux is not installed: skipped"
  exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/tvhost-repl.XXXXXX")
sock=$work/tmux.socket
tm() { tmux -S "$sock" -f /dev/null "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

screen() { tm capture-pane -p -t repl; }
fail() {
  echo "FAIL: $1"
  echo "--- the screen"
  screen
  exit 1
}
# Waits up to 10 s for a line of the screen matching the extended regular
# expression.
expect() {
  local i
  for ((i = 0; i < 100; i++)); do
    screen | grep -Eq -- "$1" && return 0
    sleep 0.1
  done
  fail "no line matches: $1"
}
# Waits the same way for n lines matching it.
expect_count() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ "$(screen | grep -Ec -- "$1")" = "$2" ] && return 0
    sleep 0.1
  done
  fail "not $2 lines match: $1"
}
keys() { tm send-keys -t repl "$@"; }

# Its own history file and home: nothing of the user's is read or written.
tm new-session -d -s repl -x 100 -y 50 \
  "env HOME='$work' TVHOST_HISTORY='$work/history' TERM=xterm '$tvhost' --lang en; echo \"[ended \$?]\"; sleep 60"
expect '^tv> ?$'

keys 'help EstPair' Enter
expect '^EstPair / IsEven$'
expect '^  0  EstPair\([a-z]+: long\) -> bool$'

# Completion of a command; then a function name in any letter case.
keys 'funct' Tab
expect '^tv> functions ?$'
keys 'isev' Tab Enter
expect '^tv> functions IsEven ?$'
expect '^EstPair  IsEven$'

keys '1 + 2 * 3' Enter
expect '^7$'

# Ctrl-C drops the half-typed line (it does not run) and prompts again.
keys 'EstPair(12'
expect '^tv> EstPair\(12$'
keys C-c
expect '^tv> EstPair\(12\^C$'
expect '^tv> ?$'
[ "$(screen | grep -c '^1$')" = 0 ] || fail "the abandoned line ran"

# The history kept the last line run, not the abandoned one.
keys Up
expect '^tv> 1 \+ 2 \* 3$'
keys Enter
expect_count '^7$' 2

keys C-d
expect '^\[ended 0\]$'
grep -qx 'help EstPair' "$work/history" || fail "the history file lacks the first line"
echo "ok"
