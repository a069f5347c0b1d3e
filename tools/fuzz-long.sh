#!/usr/bin/env bash
# Runs every fuzz target for a while: tools/fuzz-long.sh [seconds per target, default 1200].
# Builds the fuzz build (clang, libFuzzer with ASan and UBSan) into build/fuzz, writes the seed
# corpora with the test builders, and runs each target from its seeds and the corpus it keeps
# in build/fuzz/corpus/<target> (grown run after run, never committed). Prints per target the
# executions and the coverage it started and ended with; a sanitizer report, a crash, a
# timeout or running out of memory fails the run, and the input that did it is kept in
# build/fuzz/artifacts/<target>/.
#
# BRISEL_FUZZ_PARALLEL: targets run at once (default a quarter of the processors; 0 all at
# once). BRISEL_FUZZ_TARGETS: the targets to run, by name (default all). BRISEL_FUZZ_NO_BUILD=1
# takes the build as it is. The test command runs this for 30 s with all targets at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BRISEL_BUILD_ROOT:-$root/build}
seconds=${1:-1200}
parallel=${BRISEL_FUZZ_PARALLEL:-$(( $(nproc) / 4 > 0 ? $(nproc) / 4 : 1 ))}
fuzz="$out/fuzz"

if [ "${BRISEL_FUZZ_NO_BUILD:-0}" != 1 ]; then
  "$root/tools/install-deps.sh"
  CC=clang CXX=clang++ "$root/tools/build.sh" "$fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISEL_FUZZ=ON \
    -DBRISEL_TESTS=OFF -DBRISEL_WERROR=ON
fi
mapfile -t targets < <(find "$fuzz/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets were built"; exit 1; }
if [ -n "${BRISEL_FUZZ_TARGETS:-}" ]; then
  chosen=()
  for t in "${targets[@]}"; do
    case " $BRISEL_FUZZ_TARGETS " in *" $(basename "$t") "*) chosen+=("$t") ;; esac
  done
  targets=("${chosen[@]}")
  [ ${#targets[@]} -gt 0 ] || { echo "none of the targets $BRISEL_FUZZ_TARGETS was built"; exit 1; }
fi
[ "$parallel" -gt 0 ] || parallel=${#targets[@]}

# Any report of a sanitizer ends the run that made it; the leaks the system libraries below
# the chart renderer report are suppressed as in the sanitizer tests.
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp
# A log with a report fails its run even if the process ended well.
has_report() {
  grep -qE 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|ERROR: libFuzzer|ALARM: working on the last Unit' "$1"
}
# Seed corpora from the test builders: configured files of each kind, records, wave bursts.
seeds="$fuzz/seeds"
rm -rf "$seeds"
if ! "$fuzz/fuzz/write_fuzz_seeds" "$seeds" >"$fuzz/seeds.log" 2>&1 || has_report "$fuzz/seeds.log"; then
  echo "writing the fuzz seeds FAILED"; tail -n 60 "$fuzz/seeds.log"; exit 1
fi
# Targets that take whole files from their seeds mutate them at any length from the start.
slow="fuzz_convert fuzz_documents fuzz_processing fuzz_export_current fuzz_export_wave fuzz_export_report fuzz_workspace_documents"
# One input that takes longer than this is a hang.
unit_timeout=${BRISEL_FUZZ_UNIT_TIMEOUT:-60}

# The coverage and features of a libFuzzer status line ("#n INITED cov: c ft: f corp: ...").
field() { sed -nE "s/.*$2 +cov: ([0-9]+) ft: ([0-9]+).*/\\$3/p" "$1" | tail -n 1; }

# Runs one target; its log is build/fuzz/<target>.log.
run_one() {
  local t=$1 name corpus artifacts extra=()
  name=$(basename "$t")
  corpus="$fuzz/corpus/$name"
  artifacts="$fuzz/artifacts/$name"
  mkdir -p "$corpus" "$seeds/$name" "$artifacts"
  case " $slow " in *" $name "*) extra=(-len_control=0) ;; esac
  ( cd "$fuzz" && exec "$t" -max_total_time="$seconds" -timeout="$unit_timeout" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "${extra[@]}" "$corpus" "$seeds/$name" ) \
    >"$fuzz/$name.log" 2>&1
}

# Prints a target's line; false when it failed.
report_one() {
  local name=$1 status=$2 log="$fuzz/$1.log"
  if [ "$status" -eq 0 ] && ! has_report "$log"; then
    local runs start_cov end_cov start_ft end_ft
    runs=$(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}')
    start_cov=$(field "$log" INITED 1); start_ft=$(field "$log" INITED 2)
    end_cov=$(field "$log" DONE 1); end_ft=$(field "$log" DONE 2)
    printf '%s: %s runs, coverage %s -> %s (+%s), features %s -> %s (+%s), corpus %s inputs, no crash\n' \
      "$name" "${runs:-?}" "${start_cov:-?}" "${end_cov:-?}" "$(( ${end_cov:-0} - ${start_cov:-0} ))" \
      "${start_ft:-?}" "${end_ft:-?}" "$(( ${end_ft:-0} - ${start_ft:-0} ))" \
      "$(find "$fuzz/corpus/$name" -type f | wc -l)"
    return 0
  fi
  echo "$name: FAILED"
  tail -n 60 "$log"
  ls "$fuzz/artifacts/$name" 2>/dev/null | sed 's/^/  kept: /'
  return 1
}

echo "== fuzz targets (${seconds} s each, ${parallel} at a time)"
failed=0
running=()
# Waits for the oldest running target and reports it.
reap() {
  local entry=${running[0]} status=0
  running=("${running[@]:1}")
  wait "${entry%%:*}" || status=$?
  report_one "${entry#*:}" "$status" || failed=1
}
for t in "${targets[@]}"; do
  while [ ${#running[@]} -ge "$parallel" ]; do reap; done
  run_one "$t" &
  running+=("$!:$(basename "$t")")
done
while [ ${#running[@]} -gt 0 ]; do reap; done
exit $failed
