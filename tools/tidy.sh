#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over every source of the project that a
# build compiles: tools/tidy.sh [build folder, default build/release]. The build's
# compilation database (compile_commands.json) gives each file its flags; flags that only GCC
# knows are left out for clang. Prints each finding once and fails when there is any.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
jobs=${BRISEL_JOBS:-$(nproc)}
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
runner=$(command -v run-clang-tidy-14 || command -v run-clang-tidy || true)
[ -n "$tidy" ] && [ -n "$runner" ] || { echo "clang-tidy 14 is not installed (tools/install-deps.sh)"; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "no compile_commands.json in $build"; exit 1; }

db="$build/tidy"
mkdir -p "$db"
# GCC's vectoriser cost model (the wave library's flags) is no clang option; -Werror would turn
# clang's own warnings into errors beside the checks (the builds fail on their compilers' own).
sed -e 's/ -fvect-cost-model=[a-z]*//g' -e 's/ -Werror\b//g' "$build/compile_commands.json" >"$db/compile_commands.json"

folders='platform|core|records|wavelib|flowkit|processing|conversion|workspace|charts|shell|testsupport|fuzz|bench'
log="$db/clang-tidy.log"
status=0
"$runner" -clang-tidy-binary "$tidy" -p "$db" -j "$jobs" -quiet "^$root/($folders)/" >"$log" 2>&1 || status=$?
# The findings (and any file clang could not compile), without colours, each once.
findings=$(sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E '^(/[^ ]*: )?(warning|error):' | sort -u || true)
if [ "$status" -ne 0 ] || [ -n "$findings" ]; then
  echo "clang-tidy FAILED:"
  if [ -n "$findings" ]; then echo "$findings" | sed "s|$root/||"; else tail -n 40 "$log"; fi
  exit 1
fi
echo "clang-tidy: no findings in $(grep -c '"file"' "$db/compile_commands.json") files"
