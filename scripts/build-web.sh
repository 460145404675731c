#!/usr/bin/env bash
# Builds the page into build/web: index.html, the program (spiral.js and
# spiral.wasm, by emscripten), the page's script and style, and xterm.js
# from npm (package-lock.json pins it). Run from the repository's root after
# `install-deps.sh web`.
set -euo pipefail

out=build/web
tree=build/web-wasm
# Debian's emscripten finds its JavaScript modules (acorn) there, also under a
# node that is not Debian's own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# npm ci only when the installed packages are not those of the lock file.
if ! cmp -s package-lock.json node_modules/.spiral-lock 2>/dev/null; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.spiral-lock
fi

if [[ ! -f $tree/CMakeCache.txt ]]; then
  emcmake cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSPIRAL_TESTS=OFF -DSPIRAL_BENCH=OFF -DSPIRAL_WERROR=ON >/dev/null
fi
cmake --build "$tree" -j "${JOBS:-$(nproc)}" --target spiral

mkdir -p "$out"
cp "$tree/src/driver/spiral.js" "$tree/src/driver/spiral.wasm" \
   src/web/page/index.html src/web/page/spiral_page.js src/web/page/spiral_page.css \
   node_modules/@xterm/xterm/lib/xterm.js node_modules/@xterm/xterm/css/xterm.css "$out/"
echo "build/web: $(stat -c %s "$out/spiral.wasm") bytes of WebAssembly"
