# Sourced by the scripts that drive the real program on a desktop (a window manager on Xvfb):
# a temporary home and settings folder, openbox, the clean-up, and the helpers that wait for
# windows. The sourcing script sets brisel to the program and may preset settings in $conf.
work=$(mktemp -d)
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME" "$XDG_CONFIG_HOME/Halvane"
conf=$XDG_CONFIG_HOME/Halvane/Brisel.conf
# A desktop has a session bus for the file dialogs' settings; this virtual one keeps them in
# memory instead of warning that it cannot reach one.
export GSETTINGS_BACKEND=memory
# A sanitizer build's leak checker lists the suppressions it used on stderr at exit: that is
# the test build speaking, not the program.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
openbox >/dev/null 2>&1 &
wm=$!
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- stderr:"
  cat "$work/stderr" 2>/dev/null || true
  exit 1
}

# The program starts without its start-up dialog, with the demo files in $work/data, written
# by the sourcing script's $write_demo_files.
demo_session() {
  printf '[StartupDlg]\nStartUp=1\n' >"$conf"
  "$write_demo_files" "$work/data" >/dev/null || fail "could not write the demo files"
}

# The id of the visible window whose name is exactly the text, waited for up to $2 tenths of
# a second (10 s by default).
wait_window() {
  for _ in $(seq 1 "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "^($1)\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Until no visible window's name is exactly the text, up to $2 tenths of a second (10 s by
# default); 1 when one stays.
wait_gone() {
  for _ in $(seq 1 "${2:-100}"); do
    [ -z "$(xdotool search --onlyvisible --name "^($1)\$" 2>/dev/null | head -n 1 || true)" ] && return 0
    sleep 0.1
  done
  return 1
}

# SIGTERM, which closes the main window as its close box does, and the program's end, waited
# for up to 30 s; it must end with status 0. A program that does not end fails the test with
# the names of the windows it still shows, rather than hanging it.
terminate() {
  kill -TERM "$pid"
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    fail "brisel did not end after SIGTERM; its windows: $(xdotool search --onlyvisible --pid "$pid" --name . getwindowname %@ 2>/dev/null | tr '\n' ';')"
  fi
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "brisel ended with status $status after SIGTERM"
}

# Keys to the window that has the focus, one at a time.
keys() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.25
  done
}
# A click at the screen point (button 1 unless given).
click() {
  xdotool mousemove "$1" "$2" sleep 0.2 click "${3:-1}"
  sleep 0.4
}
# The window of the name shows and takes the focus.
activate() {
  local window
  window=$(wait_window "$1") || fail "no \"$1\" window"
  sleep 0.4
  xdotool windowactivate --sync "$window" 2>/dev/null || true
}
# The dialog of the name shows, then goes after the keys.
expect_dialog() {
  local name=$1
  shift
  activate "$name"
  keys "$@"
  wait_gone "$name" || fail "\"$name\" stayed open"
}
# Starts the program and waits for its untitled main window ($main), moved to the screen's top
# left corner at the given size, so that the clicks of a script land where they are aimed.
start_brisel() {
  "$brisel" >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  main=$(wait_window "Brisel - \[Untitled1\] - v1.17.11") || fail "no main window"
  xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" "$1" "$2"
  sleep 0.5
}
# File > Open Data File... of a main window at the screen's top left corner, the path typed
# into the chooser, the whole segment; the data window opens as the second document.
open_data_file() {
  click 21 33
  click 86 158
  activate "Select data file to open"
  keys ctrl+l
  xdotool type --delay 10 "$1"
  keys Return
  expect_dialog "Select Segment" Return
  wait_window "Brisel - \[Untitled2\] - v1.17.11" >/dev/null || fail "the data window of $1 did not open"
}
# The close of a program whose workspace has changed: it asks whether to save it; No.
terminate_unsaved() {
  ( if prompt=$(wait_window "Brisel" 100); then
      xdotool windowactivate --sync "$prompt" 2>/dev/null || true
      sleep 0.3
      xdotool key alt+n
    fi ) &
  terminate
}
