#!/usr/bin/env bash
# The real program under a display: its title shows among the X windows, SIGTERM closes it
# like the close box (status 0) after it wrote its view mode, and a stored window position
# places the next start. Runs itself under Xvfb when there is no display.
set -euo pipefail
brisel=$1
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-noreset -screen 0 1280x1024x24" "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
# A user who switched the start-up dialog off (brisel_startup_test.sh meets it).
mkdir -p "$XDG_CONFIG_HOME/Halvane"
printf '[StartupDlg]\nStartUp=1\n' >"$XDG_CONFIG_HOME/Halvane/Brisel.conf"
conf=$XDG_CONFIG_HOME/Halvane/Brisel.conf
title="Brisel - [Untitled1] - v1.17.11"

fail() {
  echo "FAIL: $*"
  cat "$work/brisel.log" 2>/dev/null || true
  exit 1
}

# Starts brisel and waits until its main window is listed; sets pid and line (that window's
# line of the window tree).
start_and_find() {
  "$brisel" >>"$work/brisel.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    line=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" || true)
    if [ -n "$line" ]; then
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || fail "brisel ended before its window showed"
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null || true
  fail "no window titled \"$title\""
}

terminate() {
  kill -TERM "$pid"
  status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "brisel ended with status $status after SIGTERM"
}

start_and_find
echo "first start: $line"
terminate
[ -f "$conf" ] || fail "no settings file at $conf"
grep -q '^ViewMode=0$' "$conf" || fail "Settings/ViewMode not written: $(cat "$conf")"

# A stored position places the next start.
sed -i 's/^Window\\ Position=.*/Window\\ Position=Iconized=0;Maximized=0;h=600;w=800;x=70;y=50/' "$conf"
grep -q '^Window\\ Position=.*w=800' "$conf" || fail "could not store a window position"
start_and_find
# The toolkit can list the window before it has moved it (slow builds show this): wait for
# the placement to settle rather than judge the first listing.
for _ in $(seq 1 100); do
  if echo "$line" | grep -q '800x600+70+50'; then
    break
  fi
  sleep 0.2
  line=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$title\"" || true)
done
echo "second start: $line"
echo "$line" | grep -q '800x600+70+50' || fail "the stored placement was not restored: $line"
terminate
echo "PASS"
