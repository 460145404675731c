#!/usr/bin/env bash
# Screenshots of the step-through page of function 1's default search at five
# steps (the scan under way, the x1 bracket, the 20th step of the x1 walk,
# the x1 candidate, the result), taken by the page's own test in headless
# Chromium (Debian's chromium): explain-scan.png, explain-bracket.png,
# explain-walk-step.png, explain-candidate.png, explain-result.png.
# Usage: explain-screenshots.sh <path to spiral> <output folder>
set -euo pipefail
spiral=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
cd "$(dirname "$0")/../tests/samples"
/usr/bin/python3 explain_page_test.py "$spiral" --screenshots "$out"
