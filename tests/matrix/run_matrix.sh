#!/usr/bin/env bash
# The effects mode in real terminals under a virtual X server. Each terminal
# runs on its own Xvfb display a shell under screen_relay, which passes every
# byte through unchanged and keeps the screen it draws from the program's
# output (libvterm) and a log of what the terminal sent. xdotool types into
# the window, so every key is encoded by the terminal itself; the checks read
# the relay's screen and logs, and the screenshots show what the terminal drew.
#
# Usage: run_matrix.sh SPIRAL SCREEN_RELAY OUT_DIR [TERMINAL...]
#   OUT_DIR/<terminal>/  screenshots (intro, menu, brown, x1, panel, help,
#                        farewell, shell; panel-small.png for docs/terminals),
#                        the relay's screen at each of them, its logs, the checks
#   OUT_DIR/summary.txt  one line per terminal, as printed
# MATRIX_JOBS terminals run at once (default 7, at most one per core). Exit
# code 1 when a terminal that started failed a check; a terminal that cannot
# start is reported as such and does not fail the run.
set -u

here=$(dirname "$(realpath "$0")")
source "$here/terminals.sh"

spiral=$(realpath "$1")
relay=$(realpath "$2")
out=$(realpath -m "$3")
shift 3
selected=("$@")
[ ${#selected[@]} -eq 0 ] && selected=("${matrix_terminals[@]}")
cores=$(nproc 2>/dev/null || echo 2)
jobs=${MATRIX_JOBS:-$((cores < 7 ? cores : 7))}
mkdir -p "$out"

# --- the relay's screen --------------------------------------------------

screen_file() { cat "$dir/screen" 2>/dev/null; }
screen_text() { screen_file | sed '/^@size/,$d'; }
row() { screen_text | sed -n "$1p"; }
# The DOS background colour letter of a cell (row, column 1-based).
paper_at() { screen_file | grep '^@paper ' | sed -n "$1p" | cut -c$((7 + $2)); }
cursor_visible() { screen_file | grep '^@cursor ' | cut -d' ' -f2; }

# Polls (every 0.1 s) until the command succeeds; false after $1 seconds.
wait_until() {
  local timeout=$1 waited=0
  shift
  until "$@"; do
    sleep 0.1
    waited=$((waited + 1))
    ((waited > timeout * 10)) && return 1
  done
  return 0
}
has_text() { screen_text | grep -qF -- "$1"; }
lacks_text() { ! has_text "$1"; }
row_matches() { row "$1" | grep -qE -- "$2"; }
highlight_on() { [ "$(paper_at "$1" 23)" = 2 ]; }
# The first banner's top row: yellow full blocks at columns 15-24, sent as
# blanks on yellow.
banner_drawn() { [ "$(screen_file | grep '^@paper ' | sed -n 8p | cut -c22-31)" = eeeeeeeeee ]; }
# The parameter field on the row shows its animated glyph (not a full block).
field_live() { row "$1" | grep -qE '│ [^█ ]'; }

# Waits until the screen has not changed for $2 tenths of a second (the
# program waits for a key once its drawing stops); false after $1 seconds.
wait_still() {
  local timeout=$1 still=$2 last="" now same=0 waited=0
  while ((waited < timeout * 10)); do
    now=$(md5sum <"$dir/screen" 2>/dev/null)
    if [ "$now" = "$last" ]; then
      same=$((same + 1))
      ((same >= still)) && return 0
    else
      same=0
      last=$now
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  return 1
}

# --- checks --------------------------------------------------------------

pass() { echo "ok $1" >>"$dir/checks"; }
fail() {
  echo "FAIL $1${2:+: $2}" >>"$dir/checks"
  { echo "--- $1"; screen_text; } >>"$dir/failures.txt"
}
# Records check $1 as passed when the rest succeeds.
check() {
  local label=$1
  shift
  if "$@"; then pass "$label"; else fail "$label"; fi
}

# --- the window ------------------------------------------------------------

# The largest mapped top-level window other than the root.
find_window() {
  local root best="" area=0 w WIDTH HEIGHT
  root=$(xdotool search --maxdepth 0 --class '' 2>/dev/null | head -1)
  for w in $(xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null); do
    [ "$w" = "$root" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    if ((WIDTH * HEIGHT > area)); then
      area=$((WIDTH * HEIGHT))
      best=$w
    fi
  done
  [ -n "$best" ] && echo "$best"
}

key() { xdotool key --clearmodifiers "$@"; }
type_line() {
  xdotool type --delay 15 -- "$1"
  key Return
}

shot() {
  sleep "${2:-0.4}"  # the terminal draws what the relay has already seen
  cp "$dir/screen" "$dir/$1.screen"
  import -window "$window" "$dir/$1.png" 2>>"$dir/import.log" || fail "screenshot $1"
}

# The colour of the pixel at the centre of a cell of a screenshot, as RRGGBB
# (the window's pixels over 80x25 cells; margins are a few pixels at most).
pixel_of_cell() {
  local png=$1 cell_row=$2 cell_column=$3 size width height
  size=$(identify -format '%w %h' "$png")
  width=${size% *}
  height=${size#* }
  convert "$png" -format "%[hex:p{$(((2 * cell_column - 1) * width / 160)),$(((2 * cell_row - 1) * height / 50))}]" info: |
    cut -c1-6
}

# Every background colour that covers 40 cells or more of the relay's screen
# is found among the screenshot's pixels as its VGA value.
vga_backgrounds_drawn() {
  local png=$1 letter count rgb missing=""
  local -A vga=([0]=000000 [1]=0000AA [2]=00AA00 [3]=00AAAA [4]=AA0000 [5]=AA00AA [6]=AA5500
    [7]=AAAAAA)
  local histogram
  histogram=$(convert "$png" -format %c histogram:info:- | grep -oE '#[0-9A-F]{6}' | tr -d '#')
  while read -r count letter; do
    ((count < 40)) && continue
    rgb=${vga[$letter]:-}
    [ -z "$rgb" ] && continue
    grep -qx "$rgb" <<<"$histogram" || missing+=" $letter=#$rgb"
  done < <(screen_file | grep '^@paper ' | cut -c8- | fold -w1 | sort | uniq -c)
  [ -z "$missing" ] || { echo "missing:$missing" >>"$dir/colours.txt"; return 1; }
}

# The panel as drawn: in the screenshot, every pixel band of cell rows 6-21
# starts and ends at the same pixel columns (within one pixel), and the panel
# (74 cells) is as many times wider than the formula's box in row 3 (36
# cells; row 3 stays clear of a toolbar over the window) as it should be,
# within a cell: no glyph drawn wider or narrower than
# its cell. Bands are cut from the window (a few pixels of margin shaved),
# edges found by trimming the black around the drawing.
band_edges() {  # png width height first_row last_row
  local number top bottom
  for number in $(seq "$4" "$5"); do
    top=$(((number - 1) * $3 / 25 + 2))
    bottom=$((number * $3 / 25 - 2))
    convert "$1" -crop "${2}x$((bottom - top))+0+$top" +repage -shave 4x0 \
      -bordercolor black -border 1 -fuzz 15% -trim -format '%[fx:page.x] %[fx:page.x+w-1]\n' info:
  done
}
panel_edges_even() {
  local png=$1 width height panel box
  read -r width height < <(identify -format '%w %h' "$png")
  panel=$(band_edges "$png" "$width" "$height" 6 21)
  box=$(band_edges "$png" "$width" "$height" 3 3)
  echo "panel: $(echo "$panel" | sort -u | paste -sd,) box: $(echo "$box" | sort -u | paste -sd,)" \
    >"$dir/panel_edges.txt"
  { echo "$box" | sed 's/^/box /'; echo "$panel" | sed 's/^/panel /'; } | awk '
    $1 == "box" { if (!b1 || $2 < b1) b1 = $2; if ($3 > b2) b2 = $3; next }
    !n++ { lo1 = hi1 = $2; lo2 = hi2 = $3 }
    { if ($2 < lo1) lo1 = $2; if ($2 > hi1) hi1 = $2; if ($3 < lo2) lo2 = $3; if ($3 > hi2) hi2 = $3 }
    END { ratio = (hi2 - lo1 + 1) / (b2 - b1 + 1)
          exit !(hi1 - lo1 <= 1 && hi2 - lo2 <= 1 && ratio >= 73 / 37 && ratio <= 75 / 35) }'
}

new_input() { tail -n +$(($1 + 1)) "$dir/input.log" | cut -d' ' -f2- | tr '\n' ' ' | sed 's/ *$//'; }
input_lines() { wc -l <"$dir/input.log"; }

describe_bytes() {
  case $1 in
    "0a") echo "LF (Ctrl+J)" ;;
    "0d") echo "CR (as Enter)" ;;
    "1b 5b 31 33 3b 35 75") echo "CSI 13;5u" ;;
    "1b 5b 32 37 3b 35 3b 31 33 7e") echo "CSI 27;5;13~" ;;
    "1b 5b 31 30 36 3b 35 75") echo "CSI 106;5u" ;;
    *) echo "bytes $1" ;;
  esac
}

# The search screen of the default search for function 1 once it has ended
# with the iteration count $1 (it goes on counting over a run's searches).
search_done() { row_matches 10 '║  10\.0000000000[0-9]{5}  ║' && row_matches 20 "║ +$1 +║"; }
check_figures() {
  row_matches 8 'x1 = 0\.9999803086[0-9]{6} ║' && row_matches 10 'x2 = 1\.9999812288[0-9]{6} ║' &&
    row_matches 12 'x3 = 2\.9999815236[0-9]{6} ║' && row_matches 14 'y = 3\.735451[0-9]{10} ║' &&
    search_done "$1"
}

# The function menu is up, its highlight on item 1 and the program waiting.
menu_ready() {
  wait_until 40 has_text "Выберите функцию" && wait_until 10 highlight_on 7 && wait_still 10 5
}

# Moves the highlight with one arrow key and checks where it went.
arrow() {
  local keysym=$1 row_to=$2 row_from=$3
  key "$keysym"
  if wait_until 5 highlight_on "$row_to" && wait_until 5 eval '! highlight_on '"$row_from"; then
    wait_still 5 4
    return 0
  fi
  return 1
}

# Enter on the function menu (item 1) up to the live left field of x1.
open_x1() {
  key Return
  wait_until 15 has_text "Параметры для x1" && wait_until 10 field_live 13
}

# One search with the defaults, started by the key $1 on x1's left field.
# With a Ctrl+Enter that arrives as a plain Enter, the left field takes its
# default and Ctrl+J then takes the rest.
search_with() {
  local keysym=$1 label=$2 iterations=$3 before bytes
  before=$(input_lines)
  key "$keysym"
  wait_until 3 eval '[ "$(new_input '"$before"')" != "" ]'
  sleep 0.2
  bytes=$(new_input "$before")
  echo "$label $bytes" >>"$dir/keys.txt"
  if [ "$keysym" = ctrl+Return ]; then
    check "Ctrl+Enter sends $(describe_bytes "$(expected_ctrl_enter "$name")")" \
      [ "$bytes" = "$(expected_ctrl_enter "$name")" ]
  fi
  case $bytes in
    "0a" | "1b 5b 31 33 3b 35 75" | "1b 5b 32 37 3b 35 3b 31 33 7e" | "1b 5b 31 30 36 3b 35 75")
      check "$label takes all defaults ($(describe_bytes "$bytes"))" wait_until 15 has_text "Данные:"
      ;;
    "0d")
      check "$label as Enter: left field default, right field next" wait_until 10 field_live 17
      before=$(input_lines)
      key ctrl+j
      wait_until 3 eval '[ "$(new_input '"$before"')" != "" ]'
      echo "ctrl+j $(new_input "$before")" >>"$dir/keys.txt"
      check "then Ctrl+J takes all defaults" wait_until 15 has_text "Данные:"
      ;;
    *) fail "$label sent unknown bytes" "$bytes" ;;
  esac
  check "search ends with $iterations iterations" wait_until 60 search_done "$iterations"
  check "final figures of the default search" check_figures "$iterations"
}

run_flow() {
  local before
  type_line 'echo "TERM=$TERM COLORTERM=$COLORTERM" >$D/environment; stty -g >$D/stty.before; $S'
  check "intro banner" wait_until 30 banner_drawn
  shot intro 0.3
  check "cursor hidden during the effects" [ "$(cursor_visible)" = 0 ]

  if ! menu_ready; then
    fail "function menu"
    return
  fi
  pass "function menu"
  shot menu 0
  local moves_ok=true
  arrow Down 12 7 && arrow Down 17 12 && arrow Down 7 17 && arrow Up 17 7 && arrow Up 12 17 &&
    arrow Up 7 12 || moves_ok=false
  check "arrows move the highlight (down x3, up x3, both wraps)" $moves_ok

  # Enter: the chosen item blinks red and brown before the dialog opens;
  # screenshots taken as fast as they come catch a brown phase.
  key Return
  local n
  for n in $(seq 12); do
    import -window "$window" "$dir/blink-$n.png" 2>/dev/null
  done
  if ! { wait_until 15 has_text "Параметры для x1" && wait_until 10 field_live 13; }; then
    fail "x1 dialog after Enter"
    return
  fi
  pass "Enter picks function 1, x1 dialog"
  shot x1 0.2
  pick_brown_frame

  search_with ctrl+Return "Ctrl+Enter" 141
  wait_still 10 5
  shot panel 0.2
  check "panel rows drawn to the same edges, in proportion to the box above" panel_edges_even "$dir/panel.png"
  # A small copy for the README (docs/terminals): 32 colours, no dithering.
  convert "$dir/panel.png" +dither -colors 32 -strip "PNG8:$dir/panel-small.png"
  # Colours sent as RGB: the VGA palette (COLORTERM truecolor or 24bit).
  if ! screen_file | grep -q '^@forms [0-9]* 0$'; then
    echo rgb >"$dir/colour_forms"
    if rgb_approximated "$name"; then
      vga_backgrounds_drawn "$dir/panel.png" ||
        echo "approximates RGB: not drawn exactly:$(cut -d: -f2 "$dir/colours.txt")" >>"$dir/notes"
    else
      check "panel backgrounds drawn in VGA colours" vga_backgrounds_drawn "$dir/panel.png"
    fi
  fi

  # Any key: what-next; its first item repeats the search, with Ctrl+J.
  key space
  check "what-next menu after a key" wait_until 15 has_text "Что дальше?"
  wait_still 10 5
  key Return
  if ! menu_ready || ! open_x1; then
    fail "repeat: menu and x1 dialog again"
    return
  fi
  search_with ctrl+j "Ctrl+J" 282
  wait_still 10 5

  key space
  wait_until 15 has_text "Что дальше?" && wait_still 10 5
  key Up
  wait_still 10 5
  key Return
  check "help" wait_until 15 has_text "ния принимаются по умолчанию"
  wait_still 15 5
  shot help 0
  key q
  check "help ends on a key, what-next again" \
    wait_until 15 eval 'has_text "Что дальше?" && lacks_text "А теперь небольшой help:"'
  wait_still 10 5
  key Down
  wait_still 10 5
  # The farewell erases rings from the edge inwards: caught once the rings
  # have eaten the menu's side borders and not yet its title row.
  local title
  title=$(screen_text | grep -nF "Что дальше?" | cut -d: -f1)
  key Return
  wait_until 10 eval '! row '"$((title + 1))"' | grep -qF "║"'
  shot farewell 0.1

  check "program ends (the shell's prompt back)" wait_until 20 eval '[ "$(cursor_visible)" = 1 ]'
  wait_still 10 3
  type_line 'echo "rc=$?"; stty -g >$D/stty.after'
  check "exit code 0, a typed command runs" wait_until 10 eval 'screen_text | grep -qx "rc=0"'
  check "the typed command echoes" has_text 'echo "rc=$?"; stty -g >$D/stty.after'
  check "terminal modes as before (stty -g)" cmp -s "$dir/stty.before" "$dir/stty.after"
  check "cursor shown after" [ "$(cursor_visible)" = 1 ]
  shot shell 0.3
}

# The chosen item blinks red and brown: of the colours the blink screenshots
# show in the item, brown is the reddish one with the most green. Kept as
# brown.png; under RGB colours it must be the VGA's brown.
pick_brown_frame() {
  local n png colour brown="" best=-1 green
  for n in $(seq 12); do
    png=$dir/blink-$n.png
    [ -f "$png" ] || continue
    colour=$(pixel_of_cell "$png" 8 24)
    echo "$n $colour" >>"$dir/blink.txt"
    green=$((16#${colour:2:2}))
    if ((16#${colour:0:2} > 64 && green > 48 && green > best)); then
      best=$green
      brown=$colour
      cp "$png" "$dir/brown.png"
    fi
  done
  rm -f "$dir"/blink-*.png
  echo "${brown:-not caught}" >"$dir/brown"
  if [ -n "$brown" ] && ! screen_file | grep -q '^@forms [0-9]* 0$'; then
    check "brown drawn as the VGA's AA5500" [ "$brown" = AA5500 ]
  fi
}

run_terminal() {
  # NAME+truecolor: the shell in the terminal sets COLORTERM=truecolor.
  local run=$1 name=${1%+truecolor} colorterm=()
  [ "$run" != "$name" ] && colorterm=(COLORTERM=truecolor)
  dir=$out/$run
  rm -rf "$dir"
  mkdir -p "$dir/home" "$dir/run"
  chmod 700 "$dir/run"
  local display_file=$dir/display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >"$dir/xvfb.log" 2>&1 &
  local xvfb=$!
  wait_until 10 test -s "$display_file" || {
    echo "$run | Xvfb did not start" >"$dir/result"
    return
  }
  export DISPLAY=:$(cat "$display_file")
  local package version
  package=$(terminal_package "$name")
  version=$(dpkg-query -W -f='${Version}' "$package" 2>/dev/null)
  if [ -z "$version" ] || ! command -v "$( [ "$name" = st ] && echo stterm || echo "$name")" >/dev/null; then
    echo "$run | not installed (package $package)" >"$dir/result"
    kill "$xvfb"
    return
  fi

  # A clean environment: what the program sees comes from the terminal.
  env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" \
    LANG=C.UTF-8 DISPLAY="$DISPLAY" LIBGL_ALWAYS_SOFTWARE=1 S="$spiral" D="$dir" \
    bash -c "source '$here/terminals.sh'; launch_terminal $name '$relay' '$dir' -- env PS1='\$ ' \
      ${colorterm[*]} \
      bash --norc --noprofile -i" >"$dir/terminal.log" 2>&1 &
  local terminal=$!

  if ! wait_until 60 eval 'screen_text | grep -q "^\\$"'; then
    local why
    why=$(grep -v '^$' "$dir/terminal.log" | tail -2 | tr '\n' ' ' | cut -c1-200)
    echo "$run $version | cannot start here: ${why:-no window and no shell within 60 s}" \
      >"$dir/result"
    kill "$terminal" 2>/dev/null
    kill "$xvfb"
    return
  fi
  window=$(wait_until 20 find_window >/dev/null && find_window)
  xdotool mousemove --window "$window" 40 40
  xdotool windowfocus "$window" 2>/dev/null
  check "window of 80x25 cells" eval '[ "$(screen_file | grep "^@size")" = "@size 25 80" ]'

  run_flow

  type_line exit
  wait_until 10 eval '! kill -0 '"$terminal"' 2>/dev/null' || kill "$terminal" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null

  local ctrl_enter failed
  ctrl_enter=$(grep '^Ctrl+Enter ' "$dir/keys.txt" 2>/dev/null | cut -d' ' -f2-)
  failed=$(grep -c '^FAIL' "$dir/checks")
  {
    printf '%s %s | %s | %s | Ctrl+Enter: %s | colours: %s, brown #%s | %d checks, %d failed' \
      "$run" "$version" "$([ "$failed" = 0 ] && echo PASS || echo FAIL)" \
      "$(cat "$dir/environment" 2>/dev/null)" \
      "$(describe_bytes "$ctrl_enter")" \
      "$([ -f "$dir/colour_forms" ] && echo "VGA as RGB" || echo "16 of the terminal")" \
      "$(cat "$dir/brown" 2>/dev/null)" \
      "$(wc -l <"$dir/checks")" "$failed"
    [ "$failed" = 0 ] || printf ' (%s)' "$(grep '^FAIL' "$dir/checks" | cut -c6- | paste -sd';')"
    [ -f "$dir/notes" ] && printf ' | %s' "$(paste -sd';' "$dir/notes")"
    echo
  } >"$dir/result"
}

start=$(date +%s)
running=0
for name in "${selected[@]}"; do
  (run_terminal "$name") &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n
    running=$((running - 1))
  fi
done
wait

status=0
: >"$out/summary.txt"
for name in "${selected[@]}"; do
  cat "$out/$name/result" 2>/dev/null || echo "$name | no result"
done | tee "$out/summary.txt"
grep -q '| FAIL |' "$out/summary.txt" && status=1
echo "matrix: $(($(date +%s) - start)) s, screenshots in $out/<terminal>/"
exit $status
