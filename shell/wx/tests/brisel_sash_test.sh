#!/usr/bin/env bash
# The sash between the Properties pane and a data window, dragged ten times in a row with the
# mouse on a desktop: after each drag a click must reach the program (its toolbar's About
# button opens the About dialog) and a click must reach another program (a window that
# records the presses it receives). A drag whose end the docking missed leaves the X pointer
# grabbed by the program, and then neither click arrives where it was aimed.
# Takes the program, the demo-file writer and the desktop probe (the other program, which also
# reads the screen's pixels). Runs itself under Xvfb when
# there is no display.
set -euo pipefail
brisel=$1
write_demo_files=$2
probe=$3
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/desktop.sh"
demo_session

# A known place and size, with room below it for the other program's window.
start_brisel 1270 800
open_data_file "$work/data/PROFILER20.zmp"
sleep 2

# The other program, below the main window.
"$probe" record 100 880 200 100 >"$work/presses" 2>>"$work/stderr" &
recorder=$!
trap 'kill "$recorder" 2>/dev/null || true; cleanup' EXIT
wait_window "Click recorder" >/dev/null || fail "the click recorder did not show"
sleep 0.5

# The screen's pixels of row 400 from x $1 on, $2 of them, one colour a line.
row() {
  "$probe" pixels "$1" 400 "$2"
}
# The sash as it is drawn at the start: the pane's edge, the sash, the data window's edge.
sash_x=255
sash=$(row $((sash_x - 4)) 9)
[ "$(echo "$sash" | sort -u | wc -l)" -ge 2 ] || fail "no sash drawn at x $sash_x"
# Whether the sash is drawn round x $1 (within 12 pixels: the last steps of a quick drag may
# be merged): its new place is echoed.
find_sash() {
  for d in 0 -1 1 -2 2 -3 3 -4 4 -5 5 -6 6 -7 7 -8 8 -9 9 -10 10 -11 11 -12 12; do
    if [ "$(row $(($1 + d - 4)) 9)" = "$sash" ]; then
      echo $(($1 + d))
      return 0
    fi
  done
  return 1
}

about_x=334 about_y=60
for i in $(seq 1 10); do
  # Right by 150 pixels and back again, in steps as a hand moves; the button goes up a few
  # milliseconds after the last step, while the program is still laying the windows out.
  if [ $((i % 2)) -eq 1 ]; then step=10; else step=-10; fi
  case $((i % 3)) in 0) pause=0.005 ;; 1) pause=0.01 ;; *) pause=0.02 ;; esac
  xdotool mousemove "$sash_x" 500
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  for s in $(seq 1 14); do
    xdotool mousemove $((sash_x + s * step)) 500
    sleep 0.05
  done
  xdotool mousemove $((sash_x + 15 * step)) 500 sleep "$pause" mouseup 1
  # The layout after the drag is drawn when the program gets to it: a busy machine takes longer.
  target=$((sash_x + 15 * step))
  found=
  for _ in $(seq 1 50); do
    sleep 0.2
    found=$(find_sash "$target") && break
  done
  [ -n "$found" ] && sash_x=$found ||
    fail "drag $i: the sash did not follow the mouse to x $target (drawn there: $(row $((target - 4)) 9 | tr '\n' ' '))"

  # A click on the program's About button opens its dialog; Escape closes it.
  click "$about_x" "$about_y"
  about=$(wait_window "Brisel" 50) || fail "drag $i: the click on the toolbar did not reach the program"
  xdotool windowactivate --sync "$about" 2>/dev/null || true
  keys Escape
  wait_gone "Brisel" || fail "drag $i: the About dialog stayed open"

  # A click on the other program's window reaches it.
  before=$(wc -l <"$work/presses")
  click 200 930
  for _ in $(seq 1 20); do
    [ "$(wc -l <"$work/presses")" -gt "$before" ] && break
    sleep 0.1
  done
  [ "$(wc -l <"$work/presses")" -gt "$before" ] || fail "drag $i: the click did not reach the other program"
done

[ -z "${BRISEL_SCREENSHOT:-}" ] || import -window root "$BRISEL_SCREENSHOT"
kill "$recorder" 2>/dev/null || true
# The workspace has changed: the close asks whether to save it; No.
( if prompt=$(wait_window "Brisel" 100); then
    xdotool windowactivate --sync "$prompt" 2>/dev/null || true
    sleep 0.3
    xdotool key alt+n
  fi ) &
terminate
echo "PASS"
