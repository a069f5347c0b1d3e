#!/usr/bin/env bash
# The chart menus of the real program, driven with keys and clicks on a desktop: a synthetic
# profiler of 20 cells opened through "Open Data File...", a right click on the contour and on
# the time-series pane opens each chart's menu, whose "Scaling..." (the third item, reached by
# keys only while the items above it are enabled) opens the scaling dialog; the per-cell
# "Speed/Dir" button asks for a depth cell; a 17th stacked axis is refused with a message. The
# scaling dialogs of a second window open over their charts; the toolkit writes no warning.
# Takes the program and the demo-file writer. Runs itself under Xvfb when there is no display.
set -euo pipefail
brisel=$1
write_demo_files=$2
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/desktop.sh"
demo_session

# A known place and size, so that the charts lie where the clicks go.
start_brisel 1270 1000

open_data_file "$work/data/PROFILER20.zmp"
sleep 2

# "Scaling..." of the chart's menu at the point: Refresh Window, Fixed scaling, Scaling... A
# slow machine may still be drawing the chart, whose menu then does not come: tried again.
scaling_from_menu() {
  for _ in 1 2 3; do
    click "$1" "$2" 3
    sleep 0.6
    keys Down Down Down Return
    if dialog=$(wait_window "Scaling" 50); then
      # It opens over its chart, by the point of the menu.
      sleep 0.5
      eval "$(xdotool getwindowgeometry --shell "$dialog")"
      [ $((X - 50)) -le "$1" ] && [ "$1" -le $((X + WIDTH + 50)) ] &&
        [ $((Y - 50)) -le "$2" ] && [ "$2" -le $((Y + HEIGHT + 50)) ] ||
        fail "the \"Scaling\" window of the menu at $1,$2 is at $X,$Y ${WIDTH}x$HEIGHT"
      expect_dialog "Scaling" Escape
      return 0
    fi
    keys Escape
  done
  fail "no \"Scaling\" window from the menu at $1,$2"
}
# The contour's menu, then the time-series pane's.
scaling_from_menu 679 627
scaling_from_menu 808 188

# "Speed/Dir" asks for the depth cell; OK adds the cell's axis (the third).
click 302 523
expect_dialog "Depth cell" Return
# Three fixed axes and ten more cells make sixteen; the next is refused with the message.
for button in "302 473" "302 498" "302 723"; do
  click $button
done
# A depth cell typed into "Depth cell" and confirmed.
depth_cell() {
  click 302 523
  activate "Depth cell"
  keys ctrl+a
  xdotool type --delay 10 "$1"
  keys Return
  wait_gone "Depth cell" || fail "\"Depth cell\" stayed open"
}
for cell in 2 3 4 5 6 7 8 9 10 11; do
  depth_cell "$cell"
done
depth_cell 12
expect_dialog "Brisel" Return

# A second window of the data file (Window > New Window): its charts' scaling dialogs open over
# them too.
keys alt+w n
sleep 2
scaling_from_menu 808 188
scaling_from_menu 679 627
# None of it made the toolkit complain.
! grep -E -- "-(WARNING|CRITICAL) \*\*" "$work/stderr" || fail "toolkit warnings on stderr"

[ -z "${BRISEL_SCREENSHOT:-}" ] || import -window root "$BRISEL_SCREENSHOT"
terminate_unsaved
echo "PASS"
