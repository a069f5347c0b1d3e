#!/usr/bin/env bash
# The start-up dialog of the real program: a first start (no settings) shows "Welcome to
# Brisel" over the placed main window once the program runs; Cancel with the box ticked keeps
# it coming, with the box cleared it no longer shows; SIGTERM while it asks ends the program
# cleanly. Runs itself under Xvfb when there is no display.
set -euo pipefail
brisel=$1
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/desktop.sh"

start() {
  "$brisel" >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  wait_window "Brisel - \[Untitled1\] - v1.17.11" >/dev/null || fail "no main window"
}

# The dialog answered with keys ($@ before Escape).
answer() {
  dialog=$(wait_window "Welcome to Brisel") || fail "no start-up dialog"
  sleep 0.5
  xdotool windowactivate --sync "$dialog" 2>/dev/null || xdotool windowfocus --sync "$dialog"
  for key in "$@" Escape; do
    xdotool key "$key"
    sleep 0.3
  done
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "^Welcome to Brisel\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "the start-up dialog stayed open"
}

# First start: the dialog shows; Cancel with the box ticked stores StartUp=0.
start
answer
terminate
grep -q '^StartUp=0$' "$conf" || fail "StartUp not stored as 0: $(cat "$conf")"

# SIGTERM while it asks cancels it and closes the program as its close box does (the program
# used to delete the main window under the running dialog and crash).
start
wait_window "Welcome to Brisel" >/dev/null || fail "no start-up dialog"
sleep 0.5
terminate
grep -q '^StartUp=0$' "$conf" || fail "StartUp changed by SIGTERM: $(cat "$conf")"

# It shows again; the box cleared (its mnemonic) and Cancel store StartUp=1.
start
answer alt+s
terminate
grep -q '^StartUp=1$' "$conf" || fail "StartUp not stored as 1: $(cat "$conf")"

# Now the program starts without it.
start
if wait_window "Welcome to Brisel" 20 >/dev/null; then
  fail "the start-up dialog showed although switched off"
fi
terminate
[ ! -s "$work/stderr" ] || fail "brisel wrote on stderr"
echo "PASS"
