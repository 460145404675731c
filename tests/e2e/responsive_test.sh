#!/usr/bin/env bash
# Long searches at a real terminal (tmux, 80x25) never look hung: the plain
# mode's waiting line is on the screen while the search runs, the effects
# mode's panel (its clock) goes on changing during a walk of millions of
# steps, and a single key ends either search within a second.
# Usage: responsive_test.sh <path to spiral>
set -u

source "$(dirname "$0")/tmux_harness.sh" responsive "$1"
source "$(dirname "$0")/menu_keys.sh"

expect_end() {
  expect_exit "$1"
  t kill-session -t "$session" 2>/dev/null
}

# --- Plain mode: a search of about 40 s that walks most of the time ---------
start_spiral nocool
wait_for "Ваш выбор..." 10 || { fail "no choice screen"; exit 1; }
for answer in 1 -0.7 0.9 -10 10 -10 10 0.01 0.000000001; do
  key -l -- "$answer"
  key Enter
  sleep 0.2
done
wait_for_row 16 '^  Пожалуйста, подождите\.\.\.$' 20 || fail "no waiting line while the search runs"
sleep 1
screen_text | grep -qF "время:" && fail "the search ended early; it cannot show the key's effect"
key k
wait_for "Процесс прерван!!!" 1 || fail "a key did not stop the search within a second"
key Enter
expect_end 0

# --- Effects mode: function 2 with x1 from -100000 to 100000, tolerance 1e-6 --
# x1's first bracket starts a walk of many seconds (with a tolerance of 1e-6
# it takes 181 million steps, about 30 s even without a panel); the panel must live.
start_spiral
wait_highlighted function 1 90 || { fail "the function menu did not appear"; exit 1; }
move_to function 2 Down || { fail "Down did not highlight function 2"; exit 1; }
key Enter
wait_for "Левый:" 20 || { fail "function 2 was not taken"; exit 1; }
# Keys typed before a field starts are dropped; once it has, it takes them
# all, however fast they come.
answer_dialogs "-100000 100000" "Enter Enter" "Enter Enter" "0.000001 Enter" ||
  { fail "a dialog did not open"; exit 1; }
wait_for "Данные:" 10 || { fail "no search screen"; exit 1; }
# The data column (1.3 s) and the tones; then the walk, its clock running.
clock_running() {
  local shown
  shown=$(row 18 | grep -oE '[0-9]+h:[0-9]+m:[0-9]+s:[0-9]+ms')
  [[ -n $shown && $shown != 0h:00m:00s:00ms ]]
}
wait_until 30 clock_running || fail "the panel's clock did not start"
first=$(row 18)
sleep 1
second=$(row 18)
[[ $first != "$second" ]] || fail "the panel's clock stood still during the walk: $first"
expect_row 8 'Текущее значение x1:'
key Space
wait_for "Что дальше?" 20 || fail "a key did not end the walk"
t kill-session -t "$session" 2>/dev/null

finish
