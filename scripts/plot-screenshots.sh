#!/usr/bin/env bash
# Draws the plots of the three default searches and of a search whose first
# walk starts at the pole of function 1 (x1 from -10.000001), and takes a
# screenshot of each in headless Chromium (Debian's chromium package).
# Usage: plot-screenshots.sh <path to spiral> <output folder> [scale]
# Writes function-1.svg ... pole-walk.svg and a PNG of each; scale (default 1)
# shrinks the PNGs (0.75 gives 900 pixels across).
set -euo pipefail
spiral=$(realpath "$1")
out=$2
scale=${3:-1}
mkdir -p "$out"
out=$(realpath "$out")
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT

# answers <function> <left limit of x1>: the plain mode's answers, defaults
# otherwise.
answers() { printf '%s\n%s\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n' "$1" "$2"; }

sandbox=()
[[ $(id -u) == 0 ]] && sandbox=(--no-sandbox)  # Chromium refuses root without it
shoot() {
  local svg=$1 png=$2 width height
  width=$(sed -n 's/.*<svg [^>]*width="\([0-9]*\)".*/\1/p' "$svg" | head -1)
  height=$(sed -n 's/.*<svg [^>]*height="\([0-9]*\)".*/\1/p' "$svg" | head -1)
  chromium --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" "${sandbox[@]}" --hide-scrollbars \
    --force-device-scale-factor="$scale" --window-size="$width,$height" \
    --screenshot="$png" "file://$svg" >/dev/null 2>&1
  echo "$png"
}

for f in 1 2 3; do
  answers "$f" -10 | "$spiral" nocool --plot="$out/function-$f.svg" >/dev/null
  shoot "$out/function-$f.svg" "$out/function-$f.png"
done
answers 1 -10.000001 | "$spiral" nocool --plot="$out/pole-walk.svg" >/dev/null
shoot "$out/pole-walk.svg" "$out/pole-walk.png"
