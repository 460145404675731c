# The terminals of the matrix: how each is started at 80x25 with a command,
# its Debian package, and the bytes its Ctrl+Enter is expected to send once
# spiral has asked for modified keys (CSI >4;1m and CSI >1u). Sourced by
# run_matrix.sh.

# NAME+truecolor runs the program with COLORTERM=truecolor in a terminal that
# does not set it itself.
matrix_terminals=(xterm urxvt xfce4-terminal konsole kitty alacritty st mlterm zutty
                  xterm+truecolor urxvt+truecolor st+truecolor mlterm+truecolor
                  zutty+truecolor)

# A monospace font with box drawing, Cyrillic and the block elements.
matrix_font="DejaVu Sans Mono"

terminal_package() {
  case $1 in
    urxvt) echo rxvt-unicode ;;
    st) echo stterm ;;
    *) echo "$1" ;;
  esac
}

# What Ctrl+Enter sends here, in hex; 0d means it arrives as a plain Enter
# and Ctrl+J is the way to CTRL+ENTER in that terminal.
expected_ctrl_enter() {
  case $1 in
    xterm | zutty) echo "1b 5b 32 37 3b 35 3b 31 33 7e" ;;  # modifyOtherKeys: CSI 27;5;13~
    kitty | mlterm) echo "1b 5b 31 33 3b 35 75" ;;   # CSI 13;5u
    *) echo "0d" ;;
  esac
}

# True for a terminal that draws 24-bit colours as the nearest entry of its
# own palette, so the VGA values do not reach the screen exactly.
rgb_approximated() { [ "$1" = mlterm ]; }

# Starts terminal $1 running the command in the remaining arguments, in the
# foreground (the caller puts it in the background and keeps its pid).
launch_terminal() {
  local name=$1
  shift
  case $name in
    xterm) exec xterm -geometry 80x25 -fa "$matrix_font" -fs 11 -e "$@" ;;
    urxvt) exec urxvt +sb -geometry 80x25 -fn "xft:$matrix_font:size=11" -e "$@" ;;
    # Without its server the window is this process's; a session bus for GIO.
    xfce4-terminal)
      exec dbus-run-session -- xfce4-terminal --disable-server --geometry 80x25 --hide-menubar \
        --hide-toolbar --hide-scrollbar --font "$matrix_font 11" -x "$@" ;;
    konsole)
      exec dbus-run-session -- konsole --nofork --hide-menubar --hide-tabbar \
        -p TerminalColumns=80 -p TerminalRows=25 -p "Font=$matrix_font,11" \
        -p ScrollBarPosition=2 -e "$@" ;;
    kitty)
      exec kitty -o initial_window_width=80c -o initial_window_height=25c \
        -o remember_window_size=no -o font_family="$matrix_font" -o font_size=11 "$@" ;;
    alacritty)
      exec alacritty -o window.dimensions.columns=80 -o window.dimensions.lines=25 \
        -o "font.normal.family=$matrix_font" -o font.size=11 -e "$@" ;;
    st) exec stterm -g 80x25 -f "$matrix_font:size=11" -e "$@" ;;
    mlterm) exec mlterm -g 80x25 -w 15 --sb=false -e "$@" ;;
    # Its own bitmap font (9x18, xfonts-base): with an outline font every cell
    # shows a seam on its edges, the box lines dashed and the block bars gridded.
    zutty) exec zutty -geometry 80x25 -e "$@" ;;
  esac
  echo "unknown terminal $name" >&2
  exit 2
}
