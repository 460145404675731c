#!/usr/bin/env bash
# Every suite of `make test`, in the order that keeps the machine busy:
#   1. Both trees are configured side by side.
#   2. The program is built first (with the manual pages its package holds),
#      while the sanitizer build starts beside it.
#   3. The whole-program tests start on it at once: they spend most of
#      their time waiting on its own animations, and the rest of the release
#      build goes on meanwhile.
#   4. Each tree's unit tests start as soon as it is built: the release
#      build's with the fuzz tests, and the sanitizer build's.
#   5. The audio test keeps time to a millisecond, so it runs last, alone.
# Everything runs at the caller's priority. A lower one for the builds would
# not help the tests (they wait for what they check, and a waking process
# gets a core at once), but it would starve the builds behind any other job
# that keeps the cores busy at the normal priority.
# The suites' reports follow the build's output in that order. The exit code
# is 0 when everything was built and passed.
# Usage: run-tests.sh [jobs]
set -u
cd "$(dirname "$0")/.."

jobs=${1:-$(nproc 2>/dev/null || echo 2)}
# The two trees build side by side: half the jobs each, so that the machine
# runs about one compiler per core beside the tests.
half=$(((jobs + 1) / 2))
release=build/release
asan=build/asan

cmake --preset release -DSPIRAL_TESTS=ON -DSPIRAL_BENCH=ON -DSPIRAL_WERROR=ON >/dev/null &
configured=$!
cmake --preset asan >/dev/null || exit 1
wait "$configured" || exit 1

# The sanitizer build and its suite; the exit code goes to build/asan/code.
rm -f "$asan/ctest.log" "$asan/code"
{
  cmake --build --preset asan -j "$half" --target unit_tests &&
    ctest --preset asan -j "$jobs" >"$asan/ctest.log" 2>&1
  echo $? >"$asan/code"
} &
sanitized=$!

cmake --build --preset release -j "$jobs" --target spiral || {
  wait "$sanitized"
  exit 1
}
# A test directory of their own, so that their records in Testing/ do not
# mix with the unit tests' that run beside them.
ctest --test-dir "$release/tests" -L e2e -j "$jobs" --output-on-failure \
  >"$release/e2e.log" 2>&1 &
e2e=$!

# The rest of the release build, its unit and fuzz tests; the exit code goes to
# build/release/code.
rm -f "$release/ctest.log" "$release/code"
{
  cmake --build --preset release -j "$half" &&
    ctest --preset release -j "$jobs" -LE 'audio|e2e' >"$release/ctest.log" 2>&1
  echo $? >"$release/code"
} &
unit=$!

wait "$e2e"
e2e_code=$?
wait "$unit" "$sanitized"

report() {  # report <title> <log>
  echo "== $1:"
  if [[ -f $2 ]]; then cat "$2"; else echo "(not run: the build failed)"; fi
}
report "the whole-program tests" "$release/e2e.log"
report "the release build's unit and fuzz tests" "$release/ctest.log"
report "the sanitizer build's unit tests" "$asan/ctest.log"
echo "== the audio test, alone:"
if [[ -f $release/ctest.log ]]; then
  ctest --preset release -L audio
  audio_code=$?
else
  echo "(not run: the build failed)"
  audio_code=1
fi

test "$e2e_code" -eq 0 && test "$(cat "$release/code")" -eq 0 &&
  test "$(cat "$asan/code")" -eq 0 && test "$audio_code" -eq 0
