#!/usr/bin/env bash
# The real program as a user meets it on a desktop (a window manager on Xvfb): a first start,
# every menu opened, each dialog that exists opened and cancelled, and the close; the
# program writes nothing on stderr. Runs itself under Xvfb when there is no display.
set -euo pipefail
brisel=$1
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

. "$(dirname "$0")/desktop.sh"
# A user who switched the start-up dialog off (brisel_startup_test.sh meets it).
printf '[StartupDlg]\nStartUp=1\n' >"$conf"

"$brisel" >"$work/stdout" 2>"$work/stderr" &
pid=$!
main=$(wait_window "Brisel - \[Untitled1\] - v1.17.11") || fail "no main window"
sleep 0.5

keys() {
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main"
  xdotool key --delay 150 "$@"
  sleep 0.4
}

# Each menu: the first one through its mnemonic, the others with the arrow key.
keys alt+f Right Right Right Right Escape
sleep 0.5

# Opens a dialog with the keys and closes it again. On a slow build (the sanitizers) a key can
# arrive before its menu is up, so a dialog that does not come is asked for again, after
# Escape has closed whatever menu was left open.
dialog() {
  local pattern=$1; shift
  for _ in 1 2 3; do
    keys "$@"
    if wait_window "$pattern" >/dev/null; then
      sleep 0.3
      # Closed before the next one is asked for: a key can come before the dialog takes it.
      for _ in 1 2 3; do
        xdotool key Escape
        wait_gone "$pattern" 30 && return 0
      done
      fail "the dialog \"$pattern\" stays open after Escape"
    fi
    xdotool key Escape Escape
    sleep 1
  done
  fail "no dialog \"$pattern\" for keys $*"
}
# The dialogs: Export Raw Data, Data Validation, Open Workspace, Save Workspace As, the start-up
# dialog. ("Expor&t Processed Data..." is disabled until a processing run has written the
# processed file.)
# "Ra&w" shares its letter with "Recent &Workspaces": the letter selects, Return chooses.
dialog "Export Raw Data" alt+f w Return
dialog "Data validation" alt+f v
dialog "Welcome to Brisel" alt+h d
dialog "Open" ctrl+o
dialog "Save As" alt+f a

# The close box (SIGTERM closes the main window as the box does).
terminate
[ ! -s "$work/stderr" ] || fail "brisel wrote on stderr"
echo "PASS"
