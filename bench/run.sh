#!/usr/bin/env bash
# Runs every benchmark of a build tree, then prints the summary table
# (bench/summary.sh) from their output and the whole-process timings.
set -euo pipefail
build=${1:-build/release}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] && "$program" | tee "$results/$(basename "$program").txt"
done
bash "$(dirname "$0")/summary.sh" "$build" "$results"
