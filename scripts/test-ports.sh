#!/usr/bin/env bash
# The port test: the engine, the plain mode and their unit tests built for
# aarch64 (Debian's cross compiler, the software extended type, no audio
# library: a silent speaker) and run under qemu-user; then the figures
# compared with this machine's own build: the 10^4-search hash (pinned in
# the stress test), the three default searches' traces and plain reports.
# Usage: test-ports.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-$(nproc 2>/dev/null || echo 2)}
native=build/release
port=build/aarch64
emulator=(qemu-aarch64-static -L /usr/aarch64-linux-gnu)
start=$SECONDS

# This machine's program, as make build makes it.
test -f "$native/CMakeCache.txt" || cmake --preset release -DSPIRAL_TESTS=OFF -DSPIRAL_BENCH=OFF \
  -DSPIRAL_WERROR=OFF >/dev/null
cmake --build "$native" -j "$jobs" --target spiral

cmake -S . -B "$port" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
  -DCMAKE_BUILD_TYPE=Release -DSPIRAL_PORT=ON -DSPIRAL_AUDIO=OFF -DSPIRAL_BENCH=OFF \
  -DSPIRAL_FUZZ=OFF -DSPIRAL_WERROR=ON >/dev/null
cmake --build "$port" -j "$jobs" --target spiral engine_tests driver_tests
file "$port/src/driver/spiral" | grep -q 'ARM aarch64'

# The unit tests of the engine and the driver, under the emulator: the
# fixed figures of the default searches, the far walks, the stress subset.
ctest --test-dir "$port" -j "$jobs" --output-on-failure

# The three default searches in the plain mode, with their traces: the
# same bytes but for the time each took.
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in 1 2 3; do
  answers="$f\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n"
  printf "$answers" | "$native/src/driver/spiral" nocool --trace="$work/x86_$f.jsonl" |
    grep -v 'время' >"$work/x86_$f.txt"
  printf "$answers" | "${emulator[@]}" "$port/src/driver/spiral" nocool --trace="$work/arm_$f.jsonl" |
    grep -v 'время' >"$work/arm_$f.txt"
  for kind in txt jsonl; do
    if ! diff <(sed 's/"elapsed_seconds":[^,}]*//' "$work/x86_$f.$kind") \
              <(sed 's/"elapsed_seconds":[^,}]*//' "$work/arm_$f.$kind") >/dev/null; then
      echo "function $f: the $kind of aarch64 differs from this machine's" >&2
      failed=1
    fi
  done
  [[ $failed == 0 ]] && echo "function $f: report and trace ($(wc -l <"$work/x86_$f.jsonl") events) identical"
done

# The 10^4 searches: their hash is pinned from this machine's engine.
SPIRAL_STRESS_CASES=10000 SPIRAL_STRESS_THREADS=$jobs "${emulator[@]}" "$port/tests/driver_tests" \
  --gtest_filter=StressTest.TenThousandSearches || failed=1

echo "test-ports: $((SECONDS - start)) s"
exit $failed
