#!/usr/bin/env bash
# The whole test suite: a normal build (checked by clang-tidy), an optimised build of the
# libraries and benches without the tests, and an ASan+UBSan build, each with all tests, then
# every fuzz target for a bounded time. Every build fails on a warning in the project's code.
# Exits non-zero on the first failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${BRISEL_BUILD_ROOT:-$root/build}
fuzz_seconds=${BRISEL_FUZZ_SECONDS:-30}
jobs=$(nproc)

"$root/tools/install-deps.sh"

echo "== normal build"
"$root/tools/build.sh" "$out/release" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISEL_BENCH=ON -DBRISEL_WERROR=ON

echo "== clang-tidy over the normal build's sources"
BRISEL_JOBS=$jobs "$root/tools/tidy.sh" "$out/release"

# -O3 warns where -O2 does not; the benches build without the tests.
echo "== optimised build of the libraries and the benches, without the tests"
"$root/tools/build.sh" "$out/optimised" -DCMAKE_BUILD_TYPE=Release -DBRISEL_TESTS=OFF -DBRISEL_BENCH=ON -DBRISEL_WERROR=ON

echo "== address and undefined-behaviour sanitizer build"
"$root/tools/build.sh" "$out/sanitize" -DCMAKE_BUILD_TYPE=Debug -DBRISEL_SANITIZE=ON -DBRISEL_WERROR=ON

# Both test runs share one X server, so the GUI tests have a display; the sanitizer run
# suppresses only the leaks the system libraries below the window toolkit report. The server
# does not reset when its last client leaves: a test starting during a reset finds no display.
echo "== tests of both builds under Xvfb"
export BRISEL_OUT=$out BRISEL_JOBS=$jobs BRISEL_LSAN_SUPP=$root/tools/lsan.supp
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  # The desktop scripts drive the real program with the pointer and wait on what it shows: they
  # run after the others, one at a time, on a machine no longer busy with the parallel tests.
  echo "== tests: normal build"
  ctest --test-dir "$BRISEL_OUT/release" --output-on-failure -j "$BRISEL_JOBS" -LE desktop
  ctest --test-dir "$BRISEL_OUT/release" --output-on-failure -L desktop
  echo "== tests: sanitizer build"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$BRISEL_LSAN_SUPP
  ctest --test-dir "$BRISEL_OUT/sanitize" --output-on-failure -j "$BRISEL_JOBS" -LE desktop
  ctest --test-dir "$BRISEL_OUT/sanitize" --output-on-failure -L desktop
'

# The data documents share a load's averaging intervals out among threads, the conversion
# formats its CSV lines on worker threads, the file writer writes and syncs behind on threads
# of its own, the processing run finds its records on one and formats its current records on
# worker threads: their tests run once more under ThreadSanitizer.
echo "== thread sanitizer build and tests of the data documents, the conversion, the file writer and the processing run"
cmake -S "$root" -B "$out/tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRISEL_THREAD_SANITIZE=ON -DBRISEL_WERROR=ON >/dev/null
cmake --build "$out/tsan" --target documents_tests conversion_tests platform_tests workspace_tests --parallel "$jobs"
# Without address-space randomisation: kernels with wide mmap randomisation place mappings
# where ThreadSanitizer cannot shadow them.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi
for t in charts/documents/documents_tests conversion/conversion_tests; do
  TSAN_OPTIONS=halt_on_error=1 "${norandom[@]}" "$out/tsan/$t" --gtest_brief=1
done
TSAN_OPTIONS=halt_on_error=1 "${norandom[@]}" "$out/tsan/platform/platform_tests" --gtest_filter='AtomicFile*' --gtest_brief=1
TSAN_OPTIONS=halt_on_error=1 "${norandom[@]}" "$out/tsan/workspace/workspace_tests" --gtest_filter='Processing*' --gtest_brief=1

# Every fuzz target at once from its seeds and the corpus it keeps (tools/fuzz-long.sh).
BRISEL_BUILD_ROOT=$out BRISEL_FUZZ_PARALLEL=0 "$root/tools/fuzz-long.sh" "$fuzz_seconds"
