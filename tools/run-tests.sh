#!/usr/bin/env bash
# The whole test suite: a normal build and an ASan+UBSan build, each with all tests, then
# every fuzz target for a bounded time. Exits non-zero on the first failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BRISEL_BUILD_ROOT:-$root/build}
fuzz_seconds=${BRISEL_FUZZ_SECONDS:-30}
jobs=$(nproc)

"$root/tools/install-deps.sh"

echo "== normal build"
"$root/tools/build.sh" "$out/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISEL_BENCH=ON

echo "== address and undefined-behaviour sanitizer build"
"$root/tools/build.sh" "$out/sanitize" -DCMAKE_BUILD_TYPE=Debug -DBRISEL_SANITIZE=ON

# Both test runs share one X server, so the GUI tests have a display; the sanitizer run
# suppresses only the leaks the system libraries below the window toolkit report. The server
# does not reset when its last client leaves: a test starting during a reset finds no display.
echo "== tests of both builds under Xvfb"
export BRISEL_OUT=$out BRISEL_JOBS=$jobs BRISEL_LSAN_SUPP=$root/tools/lsan.supp
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  echo "== tests: normal build"
  ctest --test-dir "$BRISEL_OUT/release" --output-on-failure -j "$BRISEL_JOBS"
  echo "== tests: sanitizer build"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$BRISEL_LSAN_SUPP \
    ctest --test-dir "$BRISEL_OUT/sanitize" --output-on-failure -j "$BRISEL_JOBS"
'

# The data documents share a load's averaging intervals out among threads, the conversion
# formats its CSV lines on worker threads: their tests run once more under ThreadSanitizer.
echo "== thread sanitizer build and tests of the data documents and the conversion"
cmake -S "$root" -B "$out/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISEL_THREAD_SANITIZE=ON >/dev/null
cmake --build "$out/tsan" --target documents_tests conversion_tests --parallel "$jobs"
# Without address-space randomisation: kernels with wide mmap randomisation place mappings
# where ThreadSanitizer cannot shadow them.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi
for t in charts/documents/documents_tests conversion/conversion_tests; do
  TSAN_OPTIONS=halt_on_error=1 "${norandom[@]}" "$out/tsan/$t" --gtest_brief=1
done

echo "== fuzz targets (${fuzz_seconds} s each)"
CC=clang CXX=clang++ "$root/tools/build.sh" "$out/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISEL_FUZZ=ON -DBRISEL_TESTS=OFF
mapfile -t targets < <(find "$out/fuzz/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets were built"; exit 1; }
# Any report of a sanitizer ends the run that made it; the leaks the system libraries below
# the chart renderer report are suppressed as in the sanitizer tests.
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$root/tools/lsan.supp
# A log with a sanitizer report fails its run even if the process ended well.
has_report() { grep -qE 'runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer' "$1"; }
# Seed corpora from the test builders: configured files of each kind, records, wave bursts.
seeds="$out/fuzz/seeds"
rm -rf "$seeds"
if ! "$out/fuzz/fuzz/write_fuzz_seeds" "$seeds" >"$out/fuzz/seeds.log" 2>&1 || has_report "$out/fuzz/seeds.log"; then
  echo "writing the fuzz seeds FAILED"; tail -n 60 "$out/fuzz/seeds.log"; exit 1
fi
# Targets that take whole files from their seeds mutate them at any length from the start.
slow="fuzz_convert fuzz_documents fuzz_processing fuzz_export_current fuzz_export_wave fuzz_export_report fuzz_workspace_documents"
pids=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$out/fuzz/corpus/$name"
  mkdir -p "$corpus" "$seeds/$name"
  extra=()
  case " $slow " in *" $name "*) extra=(-len_control=0) ;; esac
  ( cd "$out/fuzz" && "$t" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 "${extra[@]}" \
      "$corpus" "$seeds/$name" >"$out/fuzz/$name.log" 2>&1 ) &
  pids+=("$!:$name")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid" && ! has_report "$out/fuzz/$name.log"; then
    echo "$name: $(grep -E '^stat::number_of_executed_units' "$out/fuzz/$name.log" | awk '{print $2}') runs, no crash"
  else
    echo "$name: FAILED"; tail -n 60 "$out/fuzz/$name.log"; failed=1
  fi
done
exit $failed
