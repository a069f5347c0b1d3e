#!/usr/bin/env bash
# Installs what the build needs, builds everything and starts the program; its one optional
# argument is a workspace file: tools/install-and-run.sh [workspace.qpw]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display to show Brisel on (DISPLAY is not set); built build/release/brisel." >&2
  exit 1
fi
exec "$root/build/release/brisel" "$@"
