# What every whole-program script shares: the program under test, a work
# folder that goes at the end, and failures counted. Source it with the path
# of spiral (tmux_harness.sh does, for the scripts that drive a terminal):
#   source "$(dirname "$0")/e2e_basics.sh" <path to spiral>
# It defines spiral, work and failures. E2E_KEEP set keeps the work folder
# (for a look at a failure).

spiral=$(realpath "$1")
work=$(mktemp -d)
e2e_cleanup() {
  if [[ -n ${E2E_KEEP:-} ]]; then echo "kept $work"; else rm -rf "$work"; fi
}
trap e2e_cleanup EXIT

failures=0

# The processor time a process has used (user and system), in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }

# Waits until the process has used this many more ticks of processor time
# than when called: it computes then, past the steps that its output shows
# (a starved machine may take long to give them); false after the timeout
# (seconds) or when it has ended.
wait_busy() {  # <pid> <ticks> <timeout>
  local start waited=0 now
  start=$(cpu_ticks "$1") || return 1
  [[ -n $start ]] || return 1
  while :; do
    now=$(cpu_ticks "$1")
    [[ -n $now ]] || return 1
    ((now - start >= $2)) && return 0
    sleep 0.1
    waited=$((waited + 1))
    ((waited <= $3 * 10)) || return 1
  done
}
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Ends the script: the count of failures decides the exit code; when there
# are none, says so (in the words given, "all passed" unless told).
finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "${1:-all passed}"
}
