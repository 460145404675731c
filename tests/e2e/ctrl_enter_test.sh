#!/usr/bin/env bash
# CTRL+ENTER as a terminal with the keyboard protocol sends it (CSI 13;5u)
# ends the parameter dialogs with all defaults, like Ctrl+J in
# dialogs_test.sh; then the program ends through the what-next menu's second
# item and the farewell with exit code 0.
# Usage: ctrl_enter_test.sh <path to spiral>
set -u

source "$(dirname "$0")/tmux_harness.sh" ctrl_enter "$1"
source "$(dirname "$0")/menu_keys.sh"

start_spiral

wait_highlighted function 1 90 || { fail "the function menu did not appear"; exit 1; }
key Enter
ctrl_enter_takes_all_defaults "CSI 13;5u" -H 1b 5b 31 33 3b 35 75
reach_what_next || { fail "no what-next menu after the search"; exit 1; }
move_to next 2 Down || fail "Down did not highlight the what-next menu's second item"
key Enter  # quit through the farewell

expect_exit 0 20  # after the farewell

finish
