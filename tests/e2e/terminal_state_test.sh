# The terminal as a person sees it around the program's ends, in tmux 80x25:
# Ctrl+Z and resume, a too small window, SIGTERM at a prompt (termios restored,
# cursor shown, autowrap on, the last screen left in place), and the
# non-terminal ends (text without escape sequences, end of input, effects
# mode without a terminal).
# Usage: bash terminal_state_test.sh path/to/spiral
set -u
source "$(dirname "$0")/tmux_harness.sh" state "$1"

check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

# The pane's script: job control so that a stop is a real stop (an orphaned
# process group would ignore SIGTSTP), the terminal settings before and
# after, and the exit code; `fg` resumes the stopped program when told to.
cat >"$work/pane.sh" <<EOF
set -m
stty -g >"$work/before"
"$spiral" nocool
rc=\$?
if [ \$rc -eq 148 ]; then
  stty -g >"$work/while_stopped"
  tmux -L "$socket" wait-for -S stopped
  tmux -L "$socket" wait-for resume
  fg >/dev/null
  rc=\$?
fi
echo \$rc >"$work/rc"
stty -g >"$work/after"
tmux -L "$socket" wait-for -S done
sleep 600
EOF

t new-session -d -s "$session" -x 80 -y 25 "bash $work/pane.sh"
t set-option -t "$session" window-size manual >/dev/null
check "the choice prompt appears" wait_for "Ваш выбор" 20
key 2
check "the typed choice shows" wait_for "Ваш выбор...2" 20
first_screen=$(screen_text)
shell_pid=$(t display -p -t "$session" '#{pane_pid}')
program_pid=$(pgrep -P "$shell_pid" | head -n 1)
check "the program runs under the pane's shell" test -n "$program_pid"
stty -a -F "$(t display -p -t "$session" '#{pane_tty}')" >"$work/running"
check "raw mode while running" grep -q -- '-icanon' "$work/running"
# Ctrl+C and Ctrl+\ are keys; the suspend key stays.
check "no interrupt or quit key, the suspend key kept" \
  grep -q 'intr = <undef>; quit = <undef>;.*susp = ^Z' <(tr '\n' ' ' <"$work/running")
check "autowrap is off while drawing" test "$(t display -p -t "$session" '#{wrap_flag}')" = 0

# Ctrl+Z stops the program and resumes it: the terminal is restored while
# stopped, then raw again with the screen painted back over whatever the
# shell wrote. (A TSTP from outside takes the same way.)
key C-z
check "Ctrl+Z stops the program" timeout 5 tmux -L "$socket" wait-for stopped
check "termios restored while stopped" cmp -s "$work/before" "$work/while_stopped"
check "cursor shown while stopped" test "$(t display -p -t "$session" '#{cursor_flag}')" = 1
t wait-for -S resume
check "raw mode again after resume" wait_until 20 pane_raw
check "the screen is painted again after resume" wait_until 20 screen_is "$first_screen"

# A window below 80x25 shows the notice; back at 80x25, the screen.
t resize-window -t "$session" -x 60 -y 20
check "a small window shows the notice" wait_for "Увеличьте окно терминала до 80x25" 20
t resize-window -t "$session" -x 80 -y 25
check "the screen comes back at 80x25" wait_until 20 screen_is "$first_screen"

kill -TERM "$program_pid"
t wait-for done
check "SIGTERM ends the program by the signal" test "$(cat "$work/rc")" = 143
check "termios restored after SIGTERM" cmp -s "$work/before" "$work/after"
check "cursor shown after SIGTERM" test "$(t display -p -t "$session" '#{cursor_flag}')" = 1
check "autowrap on after SIGTERM" test "$(t display -p -t "$session" '#{wrap_flag}')" = 1
check "no alternate screen" test "$(t display -p -t "$session" '#{alternate_on}')" = 0
last_screen=$(screen_text)
check "the last screen is left in place" \
  test "$(head -n 17 <<<"$last_screen")" = "$(head -n 17 <<<"$first_screen")"
# The cursor went to row 18, just below the text, where the shell reported
# the signal ("Terminated") and left its cursor on the next row.
check "the shell writes below the screen's text" \
  test "$(sed -n 18p <<<"$last_screen")" = "Terminated"
check "the cursor rests below it" test "$(t display -p -t "$session" '#{cursor_x},#{cursor_y}')" = "0,18"
kill_server

# Output into a pipe whose reader goes away while the keyboard is raw: the
# next text written (the echo of a key) ends the program by SIGPIPE with the
# keyboard restored. The reader stays until the test lets it go.
mkfifo "$work/reader"
cat >"$work/pipe.sh" <<EOF
stty -g >"$work/pipe_before"
"$spiral" nocool | { read -r _ <"$work/reader"; }
echo "\${PIPESTATUS[0]}" >"$work/pipe_rc"
stty -g >"$work/pipe_after"
tmux -L "$socket" wait-for -S done
sleep 600
EOF
t new-session -d -s "$session" -x 80 -y 25 "bash $work/pipe.sh"
check "raw mode while writing into the pipe" wait_until 20 pane_raw
timeout 20 sh -c 'echo >"$1"' _ "$work/reader"
key 1 Enter
check "the program ends" timeout 20 tmux -L "$socket" wait-for done
check "SIGPIPE ends the program by the signal" test "$(cat "$work/pipe_rc")" = 141
check "termios restored after SIGPIPE" cmp -s "$work/pipe_before" "$work/pipe_after"
kill_server

# Output to a file: text only. The input ends where an answer is needed.
printf '1\n-10\n' | "$spiral" nocool >"$work/out.txt" 2>"$work/err.txt"
rc=$?
check "end of input at a prompt is exit code 1" test "$rc" = 1
check "its message is on standard error" grep -q "ввод закончился" "$work/err.txt"
check "the file holds the screens' text" grep -q "Выберите функцию:" "$work/out.txt"
check "the file holds the prompt reached" grep -q "Начальное значение x1...-10" "$work/out.txt"
check "the file holds no escape sequences" bash -c "! grep -q $'\x1b' '$work/out.txt'"
check "pages are separated by a form-feed line" grep -qx $'\f' "$work/out.txt"

# The effects mode needs a terminal on both sides.
"$spiral" </dev/null >"$work/effects.txt" 2>"$work/effects_err.txt"
rc=$?
check "effects mode without a terminal is exit code 2" test "$rc" = 2
check "the message names nocool" grep -q "nocool" "$work/effects_err.txt"
check "and nothing goes to standard output" test ! -s "$work/effects.txt"

[ "$failures" -eq 0 ]
