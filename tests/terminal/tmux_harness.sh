# Shared pieces of the tmux tests: a private tmux server, the screen as text,
# keys, waits with timeouts and failure counting. Source it with the test's
# name and the path of spiral:
#   source "$(dirname "$0")/tmux_harness.sh" <name> <path to spiral>
# It defines spiral, socket, session, rc_file (the exit code is written there
# by the session command) and failures, and removes its traces at exit.

spiral=$(realpath "$2")
socket="spiral-$1-$$"
session=$1
rc_file=$(mktemp)
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -f "$rc_file"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$socket" capture-pane -t "$session" -p >&2
  failures=$((failures + 1))
}

t() { tmux -L "$socket" "$@"; }
screen_text() { t capture-pane -t "$session" -p; }
row() { screen_text | sed -n "$1p"; }
key() { t send-keys -t "$session" "$@"; }

# Waits until the screen shows the text; false after the timeout (seconds).
wait_for() {
  local text=$1 timeout=$2 waited=0
  while ! screen_text | grep -qF -- "$text"; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > timeout * 10)); then return 1; fi
  done
}

# Waits until a row matches the extended regular expression.
wait_for_row() {
  local number=$1 pattern=$2 timeout=$3 waited=0
  while ! row "$number" | grep -qE -- "$pattern"; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > timeout * 10)); then return 1; fi
  done
}

expect_row() {
  row "$1" | grep -qE -- "$2" || fail "row $1 does not match '$2': $(row "$1")"
}

# Ends the test: the count of failures decides the exit code.
finish() {
  if ((failures > 0)); then
    echo "$failures failure(s)" >&2
    exit 1
  fi
  echo "all passed"
}
