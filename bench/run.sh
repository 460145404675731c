#!/usr/bin/env bash
# Runs every benchmark of a build tree.
set -euo pipefail
build=${1:-build/release}
for program in "$build"/bench/*_bench; do
  [ -x "$program" ] && "$program"
done
