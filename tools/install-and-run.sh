#!/usr/bin/env bash
# Installs what the build needs, builds everything and starts the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/install-deps.sh"
"$root/tools/build.sh" "$root/build/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -x "$root/build/release/brisel" ]; then
  exec "$root/build/release/brisel" "$@"
fi
echo "Built the libraries and tests in build/release; the program itself is not built yet."
