# Pieces of the tmux tests that drive the menus and the parameter dialog:
# highlights read from the colours, keys sent until the menu takes them, and
# the search screen reached with CTRL+ENTER. Source it after tmux_harness.sh.

# The SGR parameters used on a console row (1-25), one per line.
row_sgr_parameters() {
  t capture-pane -t "$session" -p -e -S $(($1 - 1)) -E $(($1 - 1)) |
    grep -oE $'\e\\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n'
}

# Whether a row shows a background colour (ANSI 40-47).
row_has_background() { row_sgr_parameters "$1" | grep -qx "$2"; }

readonly kGreen=42   # the highlight
readonly kBlue=44    # an item not highlighted
readonly kYellow=93  # the highlight's ink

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

# Waits until an item of a menu ("function": rows 7-9, 12-14, 17-19; "next":
# rows 10, 12, 14) is highlighted all over: the repaint is done, and the menu
# takes the next key (keys sent while it repaints are dropped).
wait_highlighted() {
  local menu=$1 item=$2 top bottom
  if [[ $menu == function ]]; then
    top=$((5 * item + 2)) bottom=$((5 * item + 4))
  else
    top=$((8 + 2 * item)) bottom=$top
  fi
  wait_for_colours "$top" "$bottom" 23 56 "$kYellow" "$kGreen" "${3:-10}" || return 1
  # The repaint draws 181 random cells 3 ms apart before its final sweep;
  # one row of 34 may be covered before the draws end.
  [[ $menu == function ]] || sleep 0.6
}

# Sends a key until the item shows highlighted all over; a key that arrived
# while the menu was still repainting is dropped and sent again.
move_to() {
  local menu=$1 item=$2 tries
  shift 2
  for tries in 1 2 3 4 5; do
    key "$@"
    wait_highlighted "$menu" "$item" 3 && return 0
  done
  return 1
}

# Interrupts the search (or ends the finished search's key wait) until the
# what-next menu shows; a key that lands while the search screen's tones sound
# is discarded by the program, so it is sent again.
reach_what_next() {
  TRY_SECONDS=3 press_until "Что дальше?" Space && wait_highlighted next 1
}

# Waits until the upper field of a parameter dialog shows its cursor glyph
# (five of its seven shapes differ from the picture's full block and from a
# blank): the box has opened and the field takes keys.
wait_field_ready() { wait_for_row 13 '│ [∙♦■▒░]' "${1:-10}"; }

# Checks that CTRL+ENTER sent as these keys ended the x1 dialog: the search
# screen follows at once and its data column shows x1 from -10 (the 1 typed
# into the left limit is dropped with the rest).
ctrl_enter_takes_all_defaults() {
  local name=$1
  shift
  wait_field_ready || { fail "$name: the x1 dialog did not open"; return 1; }
  press_until "│ 1 " 1 || { fail "$name: the field did not take the 1"; return 1; }
  key "$@"
  if ! wait_for "Данные:" 8; then
    fail "$name: no search screen after CTRL+ENTER"
    return 1
  fi
  # The curtain, then the data column column by column.
  wait_for_row 9 'от +-10\.0' 8 || fail "$name: x1's left limit is not -10"
  wait_for_row 10 'до +10\.0' 8 || fail "$name: x1's right limit is not 10"
}
