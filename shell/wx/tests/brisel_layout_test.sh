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
demo_session

for file in PROFILER20.zmp WAVES.skq; do
  : >"$work/stderr"
  start_brisel 1280 800
  open_data_file "$work/data/$file"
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
  terminate_unsaved
done
echo "PASS"
