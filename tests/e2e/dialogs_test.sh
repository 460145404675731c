#!/usr/bin/env bash
# The function menu and the parameter dialog in a real terminal (tmux):
# the arrows move the highlight, wrapping at the top, CTRL+ENTER sent as
# Ctrl+J ends the dialogs with all defaults, so the search screen shows the
# default limits, and "search again" brings the function menu back.
# ctrl_enter_test.sh checks the other form of CTRL+ENTER beside it.
# Usage: dialogs_test.sh <path to spiral>
set -u

source "$(dirname "$0")/tmux_harness.sh" dialogs "$1"
source "$(dirname "$0")/menu_keys.sh"

start_spiral

# The intro runs about twelve seconds before the menu opens.
wait_highlighted function 1 90 || { fail "the function menu did not appear"; exit 1; }
expect_highlight 1 "menu opened"
move_to function 2 Down || fail "Down did not highlight function 2"
expect_highlight 2 "after Down"
row_has_background 8 "$kBlue" || fail "item 1 is not blue again after Down"
move_to function 1 Up || fail "Up did not highlight function 1"
expect_highlight 1 "after Up"
move_to function 3 Up || fail "Up on the first item did not highlight function 3"
expect_highlight 3 "after Up on the first item"
move_to function 1 Down || fail "Down on the last item did not highlight function 1"
expect_highlight 1 "after Down on the last item"
key Enter

ctrl_enter_takes_all_defaults "Ctrl+J" C-j
reach_what_next || { fail "no what-next menu after the search"; exit 1; }
key Enter  # search again
wait_highlighted function 1 30 || fail "the function menu did not come back"

finish
