#!/usr/bin/env bash
# The intro in a real terminal (tmux, 80x25): the three banners in their
# colours, then the function menu on black with function 1 highlighted in
# yellow on green and the cursor hidden.
# Usage: intro_test.sh <path to spiral>
set -u
source "$(dirname "$0")/tmux_harness.sh" intro "$1"

# Failures are listed together; the screen follows once at the end.
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Waits until a row holds the text (a fixed string); false after the timeout
# (seconds).
wait_for_row_text() {
  local number=$1 text=$2 timeout=$3 waited=0
  while [[ $(row "$number") != *"$text"* ]]; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > timeout * 10)); then return 1; fi
  done
}

# A row as a person sees it: the presenter sends a full block of a bright
# ink as a blank on the bright background (SGR 100-107), shown here as the
# block again.
drawn_row() {
  row_cells "$1" | awk '{ ch = substr($0, length($1 " " $2 " " $3 " ") + 1)
    printf "%s", ($3 ~ /^10[0-7]$/ && ch == " ") ? "█" : ch }' | sed 's/ *$//'
}

# The cells of a row neither on the background nor a bright block.
wrong_banner_colours() {
  row_cells "$1" | awk -v b="$2" '$3 != b && $3 !~ /^10[0-7]$/ { print $1 ": " $2 "/" $3 }' |
    head -3
}

# Waits until a row shows the text, every other cell on the background (an
# early flash may colour the row before its banner comes); false after the
# timeout.
wait_for_banner_row() {
  local number=$1 background=$2 text=$3 timeout=$4 waited=0
  until [[ $(drawn_row "$number") == "$text" && -z $(wrong_banner_colours "$number" "$background") ]]; do
    sleep 0.1
    waited=$((waited + 1))
    if ((waited > timeout * 10)); then return 1; fi
  done
}

readonly kBlack=40 kBlue=44 kGreen=42 kCyan=46
readonly kLightGrey=37 kLightBlue=94 kYellow=93 kWhite=97

# No COLORTERM: the presenter then sends the 16 ANSI colours checked here.
t new-session -d -s "$session" -x 80 -y 25 \
  "env -u COLORTERM '$spiral'; tmux -L '$socket' wait-for -S done; sleep 600"

# The banners, each once its curtain has come down over the whole row.
banner() {
  local number=$1 background=$2 text=$3 name=$4
  wait_for_banner_row "$number" "$background" "$text" 60 ||
    fail "$name: row $number is '$(drawn_row "$number")' with $(wrong_banner_colours "$number" "$background")"
}
banner 8 "$kBlue" "              ██████████  ████████  ████████   ████████      ███" Banner1
banner 9 "$kGreen" "                  ██████  █████          ████    ████    ██" Banner2
banner 7 "$kCyan" "        ТТТТТТТТТ                       ВВВВВ" Banner3

# The function menu: the box opens, then function 1 is highlighted (181
# cells 2 ms apart, then the sweep), and the menu waits for a key.
if ! wait_for_row_text 5 "╔══════════ Выберите функцию ══════════╗" 60 ||
  ! wait_until 20 awaits_key; then
  fail "the function menu did not appear"
  screen_text >&2
  exit 1
fi

expected=(
  ""
  ""
  ""
  ""
  "                   ╔══════════ Выберите функцию ══════════╗"
  "                   ║                                      ║"
  "                   ║              exp(x1 + x2 + x3)       ║"
  "                   ║    f(x) = ───────────────────────    ║"
  "                   ║              x1 * x2^2 * x3^3        ║"
  "                   ║                                      ║"
  "                   ║                                      ║"
  "                   ║                x1 + x2 + x3          ║"
  "                   ║    f(x) = ───────────────────────    ║"
  "                   ║                x1 * x2 * x3          ║"
  "                   ║                                      ║"
  "                   ║                                      ║"
  "                   ║              exp(x1 * x2 * x3)       ║"
  "                   ║    f(x) = ───────────────────────    ║"
  "                   ║            x1*x2 + x2*x3 + x1*x3     ║"
  "                   ║                                      ║"
  "                   ╚══════════════════════════════════════╝"
  ""
  ""
  ""
  ""
)
mapfile -t shown < <(screen_text)
for number in $(seq 1 25); do
  got=${shown[number - 1]:-}
  got=${got%"${got##*[! ]}"}  # tmux keeps trailing blanks of coloured cells
  [[ $got == "${expected[number - 1]}" ]] ||
    fail "row $number: '$got', expected '${expected[number - 1]}'"
done

# Function 1 in yellow on green; the rest of the box on blue, its frame light
# blue, its title white; black around it.
for number in 7 8 9; do
  expect_colours "$number" 23 56 "$kYellow" "$kGreen" "highlight of function 1"
  expect_colours "$number" 21 22 - "$kBlue" "box left of the highlight"
  expect_colours "$number" 57 58 - "$kBlue" "box right of the highlight"
done
for number in 6 10 12 13 14 17 18 19 20; do
  expect_colours "$number" 20 20 "$kLightBlue" "$kBlue" "left frame"
  expect_colours "$number" 59 59 "$kLightBlue" "$kBlue" "right frame"
  expect_colours "$number" 21 58 - "$kBlue" "box"
done
expect_colours 13 25 30 "$kLightGrey" "$kBlue" "'f(x) =' of function 2"
expect_colours 5 32 37 "$kWhite" "$kBlue" "the title"
expect_colours 5 20 30 "$kLightBlue" "$kBlue" "the top frame"
for number in 4 22; do expect_colours "$number" 1 80 - "$kBlack" "black screen"; done
expect_colours 12 1 19 - "$kBlack" "black left of the box"

[[ $(t display -p -t "$session" '#{cursor_flag}') == 0 ]] || fail "the cursor is shown"

if ((failures > 0)); then
  echo "--- screen:" >&2
  screen_text >&2
  exit 1
fi
echo "intro: banners, function menu and highlight as expected"
