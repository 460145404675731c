#!/usr/bin/env bash
# The plain console mode in a real terminal (tmux, 80x25): the choice screen,
# typing with echo, Backspace, UTF-8 letters and refused answers asked again
# in place, the parameter prompts, the report of the default search for
# function 1 ended by a single key, and a search interrupted by a single key
# press (no ENTER) with its message and the line typed after it.
# Usage: plain_mode_test.sh <path to spiral>
set -u

source "$(dirname "$0")/tmux_harness.sh" plain "$1"

# The cursor as column,row, both from 1.
cursor() {
  local xy
  xy=$(t display -p -t "$session" '#{cursor_x} #{cursor_y}')
  echo "$((${xy% *} + 1)),$((${xy#* } + 1))"
}

# Waits until the cursor stands at column,row.
wait_cursor() {
  local want=$1 waited=0
  while [[ $(cursor) != "$want" ]]; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > 30)); then return 1; fi
  done
}

# Rows here are compared whole, not as patterns.
expect_row() {
  [[ $(row "$1") == "$2" ]] || fail "row $1 is '$(row "$1")', not '$2'"
}

expect_cursor() {
  wait_cursor "$1" || fail "cursor at $(cursor), not $1 ($2)"
}

start() { start_spiral nocool; }

# Waits for the program's end; checks the exit code and the terminal left.
expect_end() {
  expect_exit "$1"
  [[ $(t display -p -t "$session" '#{cursor_flag}') == 1 ]] || fail "the cursor is hidden"
  [[ $(t display -p -t "$session" '#{alternate_on}') == 0 ]] || fail "left on the alternate screen"
}

# --- A whole run with the defaults typed ---------------------------------
start
wait_for "Ваш выбор..." 10 || { fail "no choice screen"; exit 1; }
expect_row 2 "           Выберите функцию:"
expect_row 4 "                exp(x1 + x2 + x3)"
expect_row 5 "  1.  f(x) = ───────────────────────"
expect_row 6 "                x1 * x2^2 * x3^3"
expect_row 8 "                  x1 + x2 + x3"
expect_row 10 "                  x1 * x2 * x3"
expect_row 13 "  3.  f(x) = ───────────────────────"
expect_row 14 "              x1*x2 + x2*x3 + x1*x3"
expect_row 17 "  Ваш выбор..."
expect_cursor 15,17 "choice prompt"

# A Cyrillic letter is echoed; the refused answer is erased and asked again.
key "д"
wait_for "Ваш выбор...д" 20 || fail "the typed letter is not echoed"
key Enter
expect_cursor 15,17 "the choice asked again"
expect_row 17 "  Ваш выбор..."
# Backspace edits; an arrow key types nothing; 2 is replaced by 1.
key 2 BSpace Left 1 " more" Enter
wait_for "Начальное значение x1..." 20 || { fail "no parameter screen after 1"; exit 1; }
expect_cursor 27,3 "first parameter"

key "1..0" Enter  # two decimal points: asked again at column 27 of row 3
expect_cursor 27,3 "the refused parameter asked again"
expect_row 3 "  Начальное значение x1..."
for answer in -10 10 -10 10 -10 10 0.5; do key -- "$answer" Enter; done
expect_cursor 27,13 "tolerance"
expect_row 12 "  Начальный шаг...........0.5"
expect_row 13 "  Погрешность............."
key 0.00001 Enter
wait_for "всего итераций" 10 || { fail "no report"; exit 1; }
expect_row 3 "                exp(x1 + x2 + x3)"
expect_row 8 "   x1_min = 0.999980309"
expect_row 9 "   x2_min = 1.999981229"
expect_row 10 "   x3_min = 2.999981524"
expect_row 12 "    y_min = 3.735451793"
expect_row 14 "   dx = 0.000002239691"
expect_row 15 "    e = 0.000010000000"
expect_row 17 " всего итераций: 141"
row 19 | grep -qE '^ время: [0-5]?[0-9]m:[0-5]?[0-9]s:[0-9]{1,2}ms$' || fail "time row: $(row 19)"
[[ -s $rc_file ]] && fail "ended before the key"
key x  # one key, no ENTER
expect_end 0
expect_row 17 " всего итераций: 141"  # the report stays
t kill-session -t "$session"

# --- A single key interrupts the search ----------------------------------
# Function 2 over x1 from -1e11 to 1e11 scans 2*10^11 positions a step of 1
# apart: hours, so the key always comes during the search. It goes once, as
# soon as the search computes: it flushes the keyboard when its scan starts,
# right after the waiting line is drawn, and a starved machine may hold it
# between the two.
start
wait_for "Ваш выбор..." 10 || { fail "no choice screen (second run)"; exit 1; }
key 2 Enter
wait_for "Начальное значение x1..." 20 || { fail "no parameter screen (second run)"; exit 1; }
for answer in -1e11 1e11 -10 10 -10 10 0.5 0.00001; do key -- "$answer" Enter; done
wait_for "Пожалуйста, подождите..." 20 || fail "no waiting line"
wait_busy "$(program_pid)" 20 20 || fail "the search does not compute"
key q
wait_for "Процесс прерван!!!" 20 || { fail "the key did not interrupt the search"; exit 1; }
expect_row 18 "Процесс прерван!!!q"
[[ -s $rc_file ]] && fail "ended before ENTER"
key "uit" Enter
expect_end 0
expect_row 18 "Процесс прерван!!!quit"
screen_text | grep -qF "всего итераций" && fail "a report after the interruption"

finish
