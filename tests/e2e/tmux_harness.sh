# The one harness of the whole-program tests and the terminal timing scripts:
# a private tmux server, the screen as text, keys, waits for what the screen
# shows (with timeouts), the program started and its end awaited, over
# e2e_basics.sh (failures counted, a work folder). Source it with the test's
# name and the path of spiral:
#   source "$(dirname "$0")/tmux_harness.sh" <name> <path to spiral>
# It defines spiral, work, socket, session, rc_file (the exit code is written
# there by the session command) and failures, and removes its traces at exit
# (harness_cleanup, for a script that sets a trap of its own). Every helper
# acts on the tmux session named by $session, the test's name unless the
# script sets another (one per case when cases run side by side).
#
# Keys go out once: a test waits until the program is ready for a key (a
# field shows its cursor, a menu its whole highlight, a prompt its text)
# before it sends one, so that a lost key fails the test instead of being
# sent again.

source "$(dirname "${BASH_SOURCE[0]}")/russian_messages.sh"

source "$(dirname "${BASH_SOURCE[0]}")/e2e_basics.sh" "$2"
# The servers' sockets live in the work folder and go with it.
export TMUX_TMPDIR=$work
servers=1
socket="spiral-$1-$$-$servers"
session=$1
rc_file=$work/rc
harness_cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  e2e_cleanup
}
trap harness_cleanup EXIT

# Ends this tmux server; the next session starts a server on a socket of its
# own. A server goes on listening for a while after kill-server returns, and
# a client that reaches it then is dropped ("server exited unexpectedly").
kill_server() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  servers=$((servers + 1))
  socket=${socket%-*}-$servers
}

# A failure, with the screen as it stands.
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$socket" capture-pane -t "$session" -p >&2
  failures=$((failures + 1))
}

t() { tmux -L "$socket" -f /dev/null "$@"; }
screen_text() { t capture-pane -t "$session" -p; }
row() { screen_text | sed -n "$1p"; }
key() { t send-keys -t "$session" "$@"; }

# Starts spiral with these arguments in the session at 80x25; its exit code
# goes to rc_file, and the pane stays for a look once it has ended.
start_spiral() {
  rm -f "$rc_file"
  t new-session -d -s "$session" -x 80 -y 25 \
    "'$spiral' $*; echo \$? > '$rc_file'; tmux -L '$socket' wait-for -S done; sleep 600"
}

# Waits for the end of the program that start_spiral started (up to the
# timeout, 20 s unless given) and checks its exit code.
expect_exit() {
  if timeout "${2:-20}" tmux -L "$socket" wait-for done; then
    [[ $(cat "$rc_file") == "$1" ]] || fail "exit code $(cat "$rc_file"), not $1"
  else
    fail "the program did not end"
  fi
}

# Waits until the screen shows the text; false after the timeout (seconds).
wait_for() {
  local text=$1 timeout=$2 waited=0
  while ! screen_text | grep -qF -- "$text"; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > timeout * 10)); then return 1; fi
  done
}

# Runs the command until it succeeds; false after the timeout (seconds).
wait_until() {
  local timeout=$1 waited=0
  shift
  until "$@"; do
    sleep 0.1
    waited=$((waited + 1))
    ((waited <= timeout * 10)) || return 1
  done
}

# Whether the screen is exactly this text.
screen_is() { [[ $(screen_text) == "$1" ]]; }

# Whether the pane's terminal is in the program's raw mode (no line editing).
pane_raw() { stty -a -F "$(t display -p -t "$session" '#{pane_tty}')" | grep -q -- '-icanon'; }

# The pid of the program running in the session's pane.
program_pid() { pgrep -x spiral -P "$(t display -p -t "$session" '#{pane_pid}')" | head -n 1; }

# Whether the program (its main thread) waits for a key and for nothing else:
# a poll of the keyboard without a deadline. An animation or a tone waits with
# one (ppoll with a timeout), a search computes. No state on the screen tells
# a menu ready for a key from one whose last animation runs on.
awaits_key() {
  local pid call
  pid=$(program_pid)
  [[ -n $pid ]] && read -r -a call <"/proc/$pid/task/$pid/syscall" 2>/dev/null || return 1
  case ${call[0]} in
    7) [[ ${call[3]} == 0xffffffff ]] ;;  # poll(fds, n, -1) on x86-64
    271 | 73) [[ ${call[3]} == 0x0 ]] ;;  # ppoll(fds, n, NULL) on x86-64, aarch64
    *) false ;;
  esac
}

# Waits until the screen no longer shows the text.
wait_gone() {
  local text=$1 timeout=$2 waited=0
  while screen_text | grep -qF -- "$text"; do
    sleep 0.05
    waited=$((waited + 1))
    ((waited <= timeout * 20)) || return 1
  done
}

# Waits until the screen's colour codes (tmux's own, as capture-pane -e
# writes them) include the extended regular expression.
wait_for_sgr() {
  local pattern=$1 timeout=$2 waited=0
  until t capture-pane -p -e -t "$session" | grep -qE -- "$pattern"; do
    sleep 0.1
    waited=$((waited + 1))
    ((waited <= timeout * 10)) || return 1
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

# The cells of a console row, one per line: "column ink background character",
# with ink and background as the SGR numbers that tmux reports (39 and 49 for
# the defaults). tmux sends only the changes from cell to cell.
row_cells() {
  local line ink=39 background=49 column=1 i=0 ch params p
  line=$(t capture-pane -t "$session" -p -e -N -S $(($1 - 1)) -E $(($1 - 1)))
  while ((i < ${#line})); do
    ch=${line:i:1}
    if [[ $ch == $'\e' ]]; then
      [[ ${line:i} =~ ^$'\e'\[([0-9\;]*)m ]] || { i=$((i + 1)); continue; }
      params=${BASH_REMATCH[1]}
      i=$((i + ${#BASH_REMATCH[0]}))
      IFS=';' read -ra list <<<"${params:-0}"
      for p in "${list[@]}"; do
        case $p in
          0) ink=39 background=49 ;;
          3[0-79] | 9[0-7]) ink=$p ;;
          4[0-79] | 10[0-7]) background=$p ;;
        esac
      done
      continue
    fi
    echo "$column $ink $background $ch"
    column=$((column + 1))
    i=$((i + 1))
  done
}

# The cells of columns first..last of a row whose colours differ from the
# ink (or "-" for any) and background given as SGR numbers; nothing when all
# are as given. A blank shows no ink: the program may erase a run of blanks
# (ECH), which leaves the terminal's default ink in them.
wrong_colours() {
  local number=$1 first=$2 last=$3 ink=$4 background=$5
  row_cells "$number" | awk -v f="$first" -v l="$last" -v i="$ink" -v b="$background" '
    $1 >= f && $1 <= l {
      seen++
      if (($2 != i && i != "-" && NF > 3) || $3 != b) print $1 ": " $2 "/" $3
    }
    END { if (seen != l - f + 1) print "only " seen + 0 " cells" }' | head -3
}

expect_colours() {
  local bad
  bad=$(wrong_colours "$1" "$2" "$3" "$4" "$5")
  [[ -z $bad ]] || fail "$6 (row $1, columns $2-$3): $bad"
}

# Waits until rows first..last, columns left..right, all show the colours
# (an animation such as a menu highlight is then over); false after the
# timeout (seconds).
wait_for_colours() {
  local first=$1 last=$2 left=$3 right=$4 ink=$5 background=$6 timeout=$7 waited=0 number
  while :; do
    for ((number = first; number <= last; number++)); do
      [[ -z $(wrong_colours "$number" "$left" "$right" "$ink" "$background") ]] || break
    done
    ((number > last)) && return 0
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > timeout * 10)); then return 1; fi
  done
}

expect_row() {
  row "$1" | grep -qE -- "$2" || fail "row $1 does not match '$2': $(row "$1")"
}
