#!/usr/bin/env bash
# The long operations of the real program as a user starts them on a desktop: the synthetic
# profiler opened through "Open Data File...", View Settings with "Hourly mean values" chosen
# and OK (the document is averaged again under the progress bar), Start Processing, and the
# processing sheet shown; meanwhile the toolkit reports no critical (nor any warning) on
# stderr. Takes the program and the demo-file writer. Runs itself under Xvfb when there is no
# display.
set -euo pipefail
brisel=$1
write_demo_files=$2
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/desktop.sh"
demo_session

start_brisel 1280 900
open_data_file "$work/data/PROFILER20.zmp"
sleep 2
# A menu item of the Processing menu through its letter: "Processing Pre&view" and "&View
# Settings..." share theirs, so the letter moves between them and Return chooses.
processing_menu() {
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  sleep 0.3
  keys alt+p "$@"
}

# View Settings: hourly means, and OK (Return) applies them and closes the sheet.
processing_menu v v Return
activate "View settings - .*"
keys alt+h Return
wait_gone "View settings - .*" 300 || fail "the view settings stayed open"
sleep 2

# The processing run, then its sheet.
processing_menu p
wait_window "Brisel - \[Untitled2\] - v1.17.11" >/dev/null || fail "no main window after processing"
sleep 4
processing_menu s
activate "Processing settings - .*"
sleep 1
[ -z "${BRISEL_SCREENSHOT:-}" ] || import -window root "$BRISEL_SCREENSHOT"
keys Escape
wait_gone "Processing settings - .*" || fail "the processing settings stayed open"

if grep -q -E "Gtk-(CRITICAL|WARNING)" "$work/stderr"; then
  fail "$(grep -c -E "Gtk-(CRITICAL|WARNING)" "$work/stderr") toolkit complaints during the long operations"
fi
terminate_unsaved
echo "PASS"
