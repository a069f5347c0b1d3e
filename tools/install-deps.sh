#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (clang for the fuzz build and
# clang-tidy 14 for the checks of .clang-tidy; the GUI tests run under Xvfb and
# look at the windows with xwininfo; one runs the program under a window manager and sends it
# keys with xdotool; the toolbars take their pictures from the desktop's icon theme; web pages show
# in WebKitGTK through wxWebView; support mails go through xdg-email), and generates the comma-decimal locale that the
# locale-independence tests select; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev clang-tidy-14
  libgtest-dev libgmock-dev libbenchmark-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev
  xdg-utils
  locales
  python3 python3-nmea2
  fonts-dejavu-core adwaita-icon-theme x11-utils xauth xvfb openbox xdotool libx11-dev
  libcairo2-dev libpango1.0-dev libxml2-dev
)
# A locale whose decimal separator is a comma.
test_locale=de_DE.UTF-8

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# locale -a lists de_DE.UTF-8 as de_DE.utf8.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  if [ -f /etc/locale.gen ] && grep -q "^# *${test_locale} UTF-8" /etc/locale.gen; then
    $sudo sed -i "s/^# *\(${test_locale} UTF-8\)/\1/" /etc/locale.gen
  elif ! grep -q "^${test_locale} UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "${test_locale} UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen
fi
