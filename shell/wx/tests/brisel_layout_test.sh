#!/usr/bin/env bash
# The data windows of the real program while its main window is made small on a desktop: the
# synthetic profiler and the wave profiler, each opened through "Open Data File..." in a main
# window of 1280 x 800, which is then resized step by step down to 640 x 480; the toolkit
# reports no critical (nor any warning) on stderr meanwhile. Takes the program and the
# demo-file writer. Runs itself under Xvfb when there is no display.
set -euo pipefail
brisel=$1
write_demo_files=$2
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/desktop.sh"
printf '[StartupDlg]\nStartUp=1\n' >"$conf"
"$write_demo_files" "$work/data" >/dev/null || fail "could not write the demo files"

keys() {
  for key in "$@"; do
    xdotool key "$key"
    sleep 0.25
  done
}
click() {
  xdotool mousemove "$1" "$2" sleep 0.2 click 1
  sleep 0.4
}
activate() {
  local window
  window=$(wait_window "$1") || fail "no \"$1\" window"
  sleep 0.4
  xdotool windowactivate --sync "$window" 2>/dev/null || true
}

for file in PROFILER20.zmp WAVES.skq; do
  : >"$work/stderr"
  "$brisel" >>"$work/stdout" 2>>"$work/stderr" &
  pid=$!
  main=$(wait_window "Brisel - \[Untitled1\] - v1.17.11") || fail "no main window"
  xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1280 800
  sleep 0.5
  # File > Open Data File..., the file typed into the chooser, the whole segment.
  click 21 33
  click 86 158
  activate "Select data file to open"
  keys ctrl+l
  xdotool type --delay 10 "$work/data/$file"
  keys Return
  activate "Select Segment"
  keys Return
  wait_window "Brisel - \[Untitled2\] - v1.17.11" >/dev/null || fail "the data window of $file did not open"
  sleep 2
  # Smaller and smaller, the frames drawing on the way.
  w=1280
  h=800
  while [ "$w" -gt 640 ]; do
    w=$((w - 64))
    h=$((h - 40))
    [ "$h" -lt 480 ] && h=480
    [ "$w" -lt 640 ] && w=640
    xdotool windowsize "$main" "$w" "$h"
    sleep 0.3
  done
  sleep 1
  [ -z "${BRISEL_SCREENSHOT:-}" ] || import -window root "${BRISEL_SCREENSHOT%.png}-$file.png"
  if grep -q -E "Gtk-(CRITICAL|WARNING)" "$work/stderr"; then
    fail "$(grep -c -E "Gtk-(CRITICAL|WARNING)" "$work/stderr") toolkit complaints while $file was resized"
  fi
  # The workspace has changed: the close asks whether to save it; No.
  ( if prompt=$(wait_window "Brisel" 100); then
      xdotool windowactivate --sync "$prompt" 2>/dev/null || true
      sleep 0.3
      xdotool key alt+n
    fi ) &
  terminate
done
echo "PASS"
