#!/usr/bin/env bash
# The whole effects mode in a real terminal (tmux, 80x25): the intro, the
# function menu, CTRL+ENTER (Ctrl+J) for all defaults, the live search screen
# with the final figures of the default search for function 1, the help
# screen, the exit through the farewell, and a terminal left usable.
# Usage: effects_mode_test.sh <path to spiral>
set -u

source "$(dirname "$0")/tmux_harness.sh" effects "$1"
source "$(dirname "$0")/menu_keys.sh"

start_spiral

# The intro: flashes, three banners, then the function menu (about 13 s).
wait_highlighted function 1 90 || { fail "the function menu did not appear"; exit 1; }
key Enter
wait_for "Левый:" 20 || { fail "function 1 was not taken"; exit 1; }
wait_field_ready || { fail "the x1 dialog did not open"; exit 1; }
key C-j
wait_for "Данные:" 20 || { fail "no search screen after Ctrl+J"; exit 1; }

# The search is over when the value under examination has passed 10 on x3.
if ! wait_for_row 10 '║  10\.0000000000[0-9]{5}  ║' 60; then
  fail "the search did not finish"
  exit 1
fi
# The panel's last figures: the count of iterations and the point.
wait_for_row 20 '║ +141 +║' 20 && wait_for_row 14 'y = 3\.735451' 20
expect_row 2 '║ +exp\(x1 \+ x2 \+ x3\) +║'
expect_row 4 '║ +x1 \* x2\^2 \* x3\^3 +║'
expect_row 6 'Поиск по x3:'
for number in 9 13 17; do expect_row "$number" '║ от -10\.00000000000000 [║╟]'; done
for number in 10 14 18; do expect_row "$number" '║ до 10\.000000000000000 ║'; done
expect_row 21 '║  0\.00001000000000000  ║'
expect_row 8 'x1 = 0\.9999803086[0-9]{6} ║'
expect_row 10 'x2 = 1\.9999812288[0-9]{6} ║'
expect_row 12 'x3 = 2\.9999815236[0-9]{6} ║'
expect_row 14 'y = 3\.735451[0-9]{10} ║'
expect_row 20 '║ +141 +║'
expect_row 18 '║ +[0-9]+h:[0-5][0-9]m:[0-5][0-9]s:[0-9]{2}ms +║'
echo "effects_mode_test: search time on the panel: $(row 18 | grep -oE '[0-9]+h:[0-9]+m:[0-9]+s:[0-9]+ms')"

# Any key after the search: the what-next menu.
reach_what_next || { fail "no what-next menu after the search"; exit 1; }
move_to next 3 Up || fail "Up did not highlight the help item"
key Enter
wait_for "А теперь небольшой help:" 20 || { fail "the help did not appear"; exit 1; }
wait_for "ния принимаются по умолчанию" 20 || fail "the help text is incomplete"
# The help is drawn whole: a key ends it.
key q
wait_for "Что дальше?" 20 || { fail "the help did not end on a key"; exit 1; }
screen_text | grep -qF "А теперь небольшой help:" && fail "the help is still on screen"
wait_highlighted next 1 || fail "the what-next menu did not open again"
move_to next 2 Down || fail "Down did not highlight the what-next menu's second item"
key Enter  # quit through the farewell

expect_exit 0 20  # after the farewell
[[ $(t display -p -t "$session" '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
[[ $(t display -p -t "$session" '#{alternate_on}') == 0 ]] || fail "left on the alternate screen"

finish
