#!/usr/bin/env bash
# Installs the Debian packages that a build needs, or, when not running as
# root, prints the command that would and stops.
#   install-deps.sh run    the program alone: compiler, CMake, Ninja,
#                          pkg-config, the PortAudio headers
#   install-deps.sh test   also what the tests, benchmarks and fuzz targets use
#   install-deps.sh terminals  also the terminal matrix: a virtual X server,
#                          xdotool, ImageMagick, a font and the terminals
#   install-deps.sh web    the page: emscripten, and Node.js with npm where
#                          there is none
#   install-deps.sh web-test   also its tests: Chromium, a font with the
#                          frames' glyphs, and tmux for the terminal beside it
#   install-deps.sh ports  the aarch64 port test: the cross compiler, qemu-user
#                          and GoogleTest's sources
set -euo pipefail

purpose=${1:-run}
packages=(cmake ninja-build g++ pkg-config portaudio19-dev)
if [[ $purpose == test || $purpose == terminals ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libncurses-dev libxml2-dev libxml2-utils libmpfr-dev python3-jsonschema chromium fonts-dejavu-core
             tmux hyperfine clang alsa-utils locales)
fi
if [[ $purpose == terminals ]]; then
  # Mesa's software renderer for the OpenGL terminals (kitty, Alacritty, zutty).
  packages+=(xvfb xdotool imagemagick fonts-dejavu-core xfonts-base libgl1-mesa-dri dbus-daemon
             xterm rxvt-unicode xfce4-terminal konsole kitty alacritty stterm mlterm zutty)
elif [[ $purpose == web || $purpose == web-test ]]; then
  packages+=(emscripten)
  # A Node.js from elsewhere (with its own npm) is kept; Debian's otherwise.
  command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
  [[ $purpose == web-test ]] && packages+=(chromium fonts-dejavu-core tmux)
elif [[ $purpose == ports ]]; then
  # The aarch64 cross compiler, the emulator that runs its programs, and
  # GoogleTest's sources to build for the target.
  packages+=(g++-aarch64-linux-gnu qemu-user-static googletest)
elif [[ $purpose != run && $purpose != test ]]; then
  echo "usage: $0 run|test|terminals|web|web-test|ports" >&2
  exit 2
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

# libFuzzer ships with clang's runtime, whose package carries clang's major
# version (libclang-rt-16-dev for clang 16). Older releases keep it in
# libclang-common-N-dev, which clang itself pulls in.
clang_runtime() {
  local clang major
  clang=$(command -v clang 2>/dev/null) || return 0
  major=$(readlink -f "$clang" | sed -n 's|.*/llvm-\([0-9][0-9]*\)/bin/clang.*|\1|p')
  [[ -n $major ]] || major=$(clang -dumpversion 2>/dev/null | cut -d. -f1)
  [[ -n $major ]] || return 0
  if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
    echo "libclang-rt-$major-dev"
  fi
}

missing_of() {
  local package
  for package in "$@"; do installed "$package" || echo "$package"; done
}

# The package lists: fetched when there are none or they are older than a
# day (a stale list names versions the mirror no longer has).
refresh_lists() {
  local lists=/var/lib/apt/lists
  if ! compgen -G "$lists/*_Packages*" >/dev/null ||
     [[ -z $(find "$lists" -maxdepth 1 -name '*_Packages*' -mmin -1440 -print -quit) ]]; then
    apt-get update
  fi
}

install() {
  [[ $# -eq 0 ]] && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "Missing packages: $*" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $*" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  refresh_lists
  if ! apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "$@"; then
    # The lists may be current by their age and still name what is gone.
    apt-get update
    apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "$@"
  fi
}

mapfile -t missing < <(missing_of "${packages[@]}")
install "${missing[@]}"
if [[ $purpose == test || $purpose == terminals ]]; then
  # Only once clang is there is its version known.
  mapfile -t missing < <(missing_of $(clang_runtime))
  install "${missing[@]}"
fi
exit 0
