#!/usr/bin/env bash
# The function menu and the parameter dialog in a real terminal (tmux):
# the arrows move the highlight, wrapping at the top, and both forms of
# CTRL+ENTER that terminals send (Ctrl+J, and CSI 13;5u) end the dialogs with
# all defaults, so the search screen shows the default limits.
# Usage: dialogs_test.sh <path to spiral>
set -u

source "$(dirname "$0")/tmux_harness.sh" dialogs "$1"

# The SGR parameters used on a console row (1-25), one per line.
row_sgr_parameters() {
  t capture-pane -t "$session" -p -e -S $(($1 - 1)) -E $(($1 - 1)) |
    grep -oE $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n'
}

# Whether a row shows a background colour (ANSI 40-47).
row_has_background() { row_sgr_parameters "$1" | grep -qx "$2"; }

readonly kGreen=42  # the highlight
readonly kBlue=44   # an item not highlighted

# The highlighted item of the function menu (middle rows 8, 13, 18), or 0.
highlighted_item() {
  local item found=0
  for item in 1 2 3; do
    if row_has_background $((5 * item + 3)) "$kGreen"; then
      if ((found != 0)); then echo "both $found and $item"; return; fi
      found=$item
    fi
  done
  echo "$found"
}

expect_highlight() {
  local got
  got=$(highlighted_item)
  [[ $got == "$1" ]] || fail "$2: highlighted item $got, expected $1"
}


# Interrupts the search (or ends the finished search's key wait) until the
# what-next menu shows; a key that lands while the search screen's tones sound
# is discarded by the program, so try again.
reach_what_next() {
  local tries
  for tries in 1 2 3 4 5 6 7 8; do
    sleep 2
    key Space
    if wait_for "Что дальше?" 3; then return 0; fi
  done
  return 1
}

# Checks that CTRL+ENTER sent as these keys ended the x1 dialog: the search
# screen follows at once and its data column shows x1 from -10 (the 1 typed
# into the left limit is dropped with the rest).
ctrl_enter_takes_all_defaults() {
  local name=$1
  shift
  wait_for "Левый:" 10 || { fail "$name: the x1 dialog did not open"; return 1; }
  sleep 1
  key 1
  sleep 0.5
  key "$@"
  if ! wait_for "Данные:" 8; then
    fail "$name: no search screen after CTRL+ENTER"
    return 1
  fi
  sleep 2.5  # the curtain and the data column
  screen_text | sed -n 9p | grep -qE 'от +-10\.0' || fail "$name: x1's left limit is not -10"
  screen_text | sed -n 10p | grep -qE 'до +10\.0' || fail "$name: x1's right limit is not 10"
}

t new-session -d -s "$session" -x 80 -y 25 \
  "'$spiral'; echo \$? > '$rc_file'; tmux -L '$socket' wait-for -S done; sleep 600"

# The intro runs about twelve seconds before the menu opens.
wait_for "Выберите функцию" 30 || { fail "the function menu did not appear"; exit 1; }
sleep 1.5
expect_highlight 1 "menu opened"
key Down
sleep 1.2
expect_highlight 2 "after Down"
row_has_background 8 "$kBlue" || fail "item 1 is not blue again after Down"
key Up
sleep 1.2
expect_highlight 1 "after Up"
key Up
sleep 1.2
expect_highlight 3 "after Up on the first item"
key Down
sleep 1.2
expect_highlight 1 "after Down on the last item"
key Enter

ctrl_enter_takes_all_defaults "Ctrl+J" C-j
reach_what_next || { fail "no what-next menu after the first search"; exit 1; }
sleep 1.5
key Enter  # search again

wait_for "Выберите функцию" 10 || { fail "the function menu did not come back"; exit 1; }
sleep 1.5
key Enter
ctrl_enter_takes_all_defaults "CSI 13;5u" -H 1b 5b 31 33 3b 35 75
reach_what_next || { fail "no what-next menu after the second search"; exit 1; }
sleep 1.5
key Down
sleep 1.2
key Enter  # quit through the farewell

if timeout 20 tmux -L "$socket" wait-for done; then
  [[ $(cat "$rc_file") == 0 ]] || fail "exit code $(cat "$rc_file")"
else
  fail "the program did not end after the farewell"
fi

finish
