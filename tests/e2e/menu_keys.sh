# Pieces of the tmux tests that drive the menus and the parameter dialog:
# highlights read from the colours, the states in which a menu or a field
# takes the next key, and the search screen reached with CTRL+ENTER. Source
# it after tmux_harness.sh.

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
# rows 10, 12, 14) is highlighted all over and the menu waits for the next
# key (keys sent while it repaints are dropped). The repaint draws 181 random
# cells 3 ms apart before its final sweep: one row of 34 may be covered
# before the draws end.
wait_highlighted() {
  local menu=$1 item=$2 top bottom
  if [[ $menu == function ]]; then
    top=$((5 * item + 2)) bottom=$((5 * item + 4))
  else
    top=$((8 + 2 * item)) bottom=$top
  fi
  wait_for_colours "$top" "$bottom" 23 56 "$kYellow" "$kGreen" "${3:-20}" && wait_until 20 awaits_key
}

# Sends a key to a menu that is ready for it and waits until the item shows
# highlighted all over, ready for the next.
move_to() {
  local menu=$1 item=$2
  shift 2
  key "$@"
  wait_highlighted "$menu" "$item"
}

# After the default search of function 1 (its final count of iterations on
# the panel) and the tones that follow it, which drop a key that sounds
# during them: a key opens the what-next menu.
reach_what_next() {
  wait_for_row 20 '║ +141 +║' 60 && wait_until 20 awaits_key || return 1
  key Space
  wait_for "Что дальше?" 20 && wait_highlighted next 1
}

# Waits until a field of a parameter dialog (the upper one unless row 17,
# the lower one's, is given) shows its cursor glyph (five of its seven shapes
# differ from the picture's full block and from a blank): the box has opened
# and the field takes keys.
wait_field_ready() { wait_for_row "${2:-13}" '│ [∙♦■▒░]' "${1:-20}"; }

# Answers the parameter dialogs box after box, each field once it is ready:
# an argument a box, its words typed into its two fields, each followed by
# ENTER ("Enter" alone takes a field's default).
answer_dialogs() {
  local answers answer row
  for answers in "$@"; do
    row=13
    for answer in $answers; do
      wait_field_ready 20 "$row" || return 1
      if [[ $answer != Enter ]]; then key -l -- "$answer"; fi
      key Enter
      row=17
    done
  done
}

# Checks that CTRL+ENTER sent as these keys ended the x1 dialog: the search
# screen follows at once and its data column shows x1 from -10 (the 1 typed
# into the left limit is dropped with the rest).
ctrl_enter_takes_all_defaults() {
  local name=$1
  shift
  wait_field_ready || { fail "$name: the x1 dialog did not open"; return 1; }
  key 1
  wait_for "│ 1 " 20 || { fail "$name: the field did not take the 1"; return 1; }
  key "$@"
  if ! wait_for "Данные:" 20; then
    fail "$name: no search screen after CTRL+ENTER"
    return 1
  fi
  # The curtain, then the data column column by column.
  wait_for_row 9 'от +-10\.0' 20 || fail "$name: x1's left limit is not -10"
  wait_for_row 10 'до +10\.0' 20 || fail "$name: x1's right limit is not 10"
}
