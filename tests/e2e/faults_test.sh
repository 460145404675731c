#!/usr/bin/env bash
# The program's ends that nobody chose, in tmux 80x25: SIGTERM, SIGHUP and
# SIGINT sent from outside during the intro, a parameter dialog, a search and
# the farewell (effects mode), and during a plain-mode search and prompt; the
# window shrunk below 80x25 and back during the intro; the terminal closed
# under the program; standard input that ends (also in a window too small
# from the start); effects mode writing into a file; the faults ABRT, SEGV,
# BUS, FPE and ILL; a terminal that stopped reading when a signal comes; the
# terminal closed (SIGHUP ignored) during a search and during the intro; a
# broken audio set-up (the audio library aborts, crashes, blocks, eats
# memory or prints); standard descriptors closed at start and an output that
# cannot be written; keys typed ahead when a signal comes; a terminal left
# non-blocking whose output stalls; a plot file that is a FIFO.
# After each: the exit code, nothing unexpected on standard error, and the
# terminal as it was (termios, cursor shown, no alternate screen, keyboard
# modes reset in the bytes written at the end, no typed keys left unread).
# Each case runs in its own tmux session, all at once; FAULTS_ONLY picks
# cases and E2E_KEEP keeps their logs and recordings while debugging.
# Usage: faults_test.sh <path to spiral>
set -u
source "$(dirname "$0")/russian_messages.sh"

source "$(dirname "$0")/tmux_harness.sh" faults "$1"
source "$(dirname "$0")/menu_keys.sh"

# Every check of a case appends "ok: ..." or "FAIL: ..." to the case's log.
check() {  # check <case> <description> <command...>
  local name=$1 what=$2
  shift 2
  if "$@"; then
    echo "ok: $name: $what" >>"$work/$name.log"
  else
    echo "FAIL: $name: $what" >>"$work/$name.log"
    # Cases without a terminal (descriptors) have no screen to show.
    if t has-session -t "=$name" 2>/dev/null; then
      { echo "--- screen of $name:"; t capture-pane -p -t "$name"; } >>"$work/$name.log" 2>&1
    fi
  fi
}

# The bytes typed at the pane's terminal and not yet read (FIONREAD): what
# the shell would take as typed by the user.
pending_input='my $n = pack("L", 0); ioctl(STDIN, 0x541B, $n) or die "FIONREAD: $!";
  print unpack("L", $n), "\n"'

# start <case> <pane wrapper: "" or "trap hup HUP" or "trap '' HUP"> <stdin> <args...>
# The pane records the terminal settings before and after, the program's pid,
# exit code, standard error and the typed bytes it left unread; its output
# bytes go to <case>.out.
start() {
  local name=$1 prelude=$2 input=$3
  shift 3
  session=$name  # the session of this case, for the harness's helpers
  cat >"$work/$name.sh" <<EOF
ulimit -c 0
$prelude
tmux -L "$socket" wait-for go-$name
${late_prelude:-}
stty -g >"$work/$name.before"
bash -c 'echo \$\$ >"$work/$name.pid"; exec "\$0" "\$@" $input 2>"$work/$name.err"' "$spiral" $*
echo \$? >"$work/$name.rc"
perl -e '$pending_input' >"$work/$name.pending"
stty -g >"$work/$name.after" 2>/dev/null
tmux -L "$socket" wait-for -S done-$name
sleep 600
EOF
  # No COLORTERM: the 16 ANSI colours, as the colour checks expect. The
  # window is 80x25 unless columns and rows are set for the call.
  t new-session -d -s "$name" -x "${columns:-80}" -y "${rows:-25}" \
    "env -u COLORTERM bash $work/$name.sh"
  t set-option -t "$name" window-size manual >/dev/null
  t pipe-pane -t "$name" "cat >$work/$name.out"
  t wait-for -S "go-$name"
  for _ in $(seq 1000); do
    [[ -s $work/$name.pid ]] && return 0
    sleep 0.02
  done
}

# Sends a signal to the program and notes where its last bytes begin.
signal() {
  local name=$1 sig=$2
  stat -c %s "$work/$name.out" >"$work/$name.mark"
  kill -s "$sig" "$(cat "$work/$name.pid")"
}

# The end of a case: the exit code, standard error (empty unless a message is
# given), and, while the pane lives, the terminal as it was.
expect_end() {  # expect_end <case> <exit code> [stderr text]
  local name=$1 code=$2 message=${3:-}
  if ! timeout 15 tmux -L "$socket" wait-for "done-$name"; then
    check "$name" "the program ended" false
    return
  fi
  check "$name" "exit code $code" test "$(cat "$work/$name.rc")" = "$code"
  if [[ -z $message ]]; then
    check "$name" "nothing on standard error" test ! -s "$work/$name.err"
  else
    check "$name" "the message on standard error" \
      test "$(cat "$work/$name.err")" = "spiral: $message"
  fi
  check "$name" "termios as before" cmp -s "$work/$name.before" "$work/$name.after"
  check "$name" "no typed keys left for the shell ($(cat "$work/$name.pending") bytes)" \
    test "$(cat "$work/$name.pending")" = 0
  check "$name" "cursor shown" test "$(t display -p -t "$name" '#{cursor_flag}')" = 1
  check "$name" "no alternate screen" test "$(t display -p -t "$name" '#{alternate_on}')" = 0
  # pipe-pane copies asynchronously.
  check "$name" "keyboard modes reset at the end (CSI <u, CSI >4m)" \
    wait_until 60 last_bytes_hold "$name" $'\e[<u\e[>4m'
}
# Whether the bytes the case's program wrote since its mark hold the text.
last_bytes_hold() {  # <case> <text>
  tail -c +$(($(cat "$work/$1.mark" 2>/dev/null || echo 0) + 1)) "$work/$1.out" | grep -qF -- "$2"
}

# True when every thread of the process but its main one blocks every signal
# (1-31; KILL and STOP cannot be blocked), so that handlers run on main only.
threads_block_signals() {
  local pid=$1 task blocked
  for task in /proc/"$pid"/task/*; do
    [[ ${task##*/} == "$pid" ]] && continue
    blocked=$(awk '/^SigBlk:/ { print $2 }' "$task/status")
    (((0x$blocked & 0x7ffbfeff) == 0x7ffbfeff)) || return 1
  done
}

# --- Reaching the stages of the effects mode ------------------------------
reach_menu() { wait_highlighted function 1 90; }
reach_dialog() {
  reach_menu || return 1
  key Enter
  wait_for "Левый:" 60
}
# Function 2 over x1 from -10^11 to 10^11, the other fields their defaults
# (ENTER on an empty field): the x1 scan of 2*10^11 positions takes hours.
reach_long_search() {
  reach_menu || return 1
  move_to function 2 Down || return 1
  key Enter
  answer_dialogs "-100000000000 100000000000" "Enter Enter" "Enter Enter" "Enter Enter" ||
    return 1
  wait_for "Поиск по x1" 60
}
# The default search of function 1, the what-next menu, "quit": the chosen
# item blinks for half a second, then the farewell's rings close in from the
# edges (0.7 s) and wipe the menu's title on the way.
reach_farewell() {
  reach_dialog || return 1
  wait_field_ready || return 1
  key C-j
  wait_for "Данные:" 60 || return 1
  reach_what_next || return 1
  move_to next 2 Down || return 1
  key Enter
  wait_gone "Что дальше?" 60
}

exit_code_of() { echo $((128 + $(kill -l "$1"))); }

# Whether this many bytes have been typed at the case's terminal and not read.
keys_typed() {  # <case> <count>
  [[ $(perl -e "open(STDIN, '<', \$ARGV[0]) or die; $pending_input" \
    "$(t display -p -t "$1" '#{pane_tty}')" 2>/dev/null) == "$2" ]]
}

# An effects-mode case: reach the stage, send the signal, check the end.
effects_signal_case() {  # <stage> <signal>
  local stage=$1 sig=$2 name="effects-$1-$2"
  start "$name" "" "" || { check "$name" "started" false; return; }
  case $stage in
    # Its first banner (blocks sent as blanks on bright yellow, SGR 103).
    intro) wait_for_sgr '103m' 60 || check "$name" "the intro draws" false ;;
    dialog) reach_dialog || check "$name" "the x1 dialog opened" false ;;
    search)
      reach_long_search || check "$name" "the long search started" false
      sleep 0.5
      check "$name" "still searching x1 when the signal comes" \
        wait_for "Поиск по x1" 0
      ;;
    farewell)
      check "$name" "the farewell's rings are under way" reach_farewell
      ;;
  esac
  signal "$name" "$sig"
  expect_end "$name" "$(exit_code_of "$sig")"
}

# Plain mode: function 2 over x1 from -1e11 to 1e11 scans for hours.
plain_signal_case() {  # <stage> <signal>
  local stage=$1 sig=$2 name="plain-$1-$2" answer
  start "$name" "" "" nocool || { check "$name" "started" false; return; }
  wait_for "Ваш выбор..." 60 || check "$name" "the choice prompt" false
  key 2 Enter
  wait_for "Начальное значение x1..." 60 || check "$name" "the first prompt" false
  if [[ $stage == search ]]; then
    for answer in -1e11 1e11 -10 10 -10 10 0.5 0.00001; do key -- "$answer" Enter; done
    wait_for "Пожалуйста, подождите..." 60 || check "$name" "the search started" false
  fi
  sleep 0.4
  signal "$name" "$sig"
  expect_end "$name" "$(exit_code_of "$sig")"
}

# Cells of the screen on the terminal's default background (SGR 49): none
# while the intro draws (every cell has a DOS colour), so a cell there after
# a resize is one the repaint missed.
default_background_cells() {
  local number count=0
  for number in $(seq 1 25); do
    count=$((count + $(row_cells "$number" | awk '$3 == 49' | wc -l)))
  done
  echo "$count"
}

# The window shrinks to 60x20 while the first banner's curtain falls and
# grows back: the notice, then the whole picture painted again at once, and
# the intro going on to the menu.
resize_case() {
  local name=resize
  start "$name" "" "" || { check "$name" "started" false; return; }
  # Its yellow blocks go out as blanks on bright yellow (SGR 103).
  check "$name" "the first banner comes down" wait_for_sgr '103m' 60
  check "$name" "every cell coloured before the resize" \
    test "$(default_background_cells)" = 0
  t resize-window -t "$name" -x 60 -y 20
  check "$name" "a small window shows the notice" \
    wait_for "Увеличьте окно терминала до 80x25 (сейчас 60x20)" 60
  sleep 0.5
  t resize-window -t "$name" -x 80 -y 25
  # The frame that takes the notice away paints the whole picture.
  check "$name" "the notice is gone at 80x25" wait_gone "Увеличьте" 60
  check "$name" "every cell painted again after the resize" \
    test "$(default_background_cells)" = 0
  check "$name" "the intro goes on to the menu" reach_menu
  screen_text >"$work/resize.menu"
  # The menu as a window that never changed size shows it.
  for _ in $(seq 900); do
    [[ -s $work/reference.menu ]] && break
    sleep 0.1
  done
  check "$name" "the menu screen is whole" cmp -s "$work/reference.menu" "$work/resize.menu"
  key Enter
  check "$name" "the menu takes keys" wait_for "Левый:" 60
  signal "$name" TERM
  expect_end "$name" 143
}
reference_case() {
  local name=reference
  start "$name" "" "" || { check "$name" "started" false; return; }
  reach_menu || check "$name" "the menu appeared" false
  check "$name" "threads other than main block all signals" \
    threads_block_signals "$(cat "$work/$name.pid")"
  screen_text >"$work/reference.menu.tmp"
  mv "$work/reference.menu.tmp" "$work/reference.menu"
  signal "$name" INT
  expect_end "$name" 130
}

# The terminal goes away under the program (its pane killed): reading it
# fails from then on, which is the end of the input. The kernel signals only
# the session leader (the pane's shell, here trapping SIGHUP to outlive it
# and record the exit code); a login shell would pass SIGHUP on, as the
# signal cases above send it. Only the exit code and standard error can be
# seen afterwards.
hangup_end() {  # <case> <exit code> [stderr text]
  local name=$1 code=$2 message=${3:-}
  t kill-pane -t "$name"
  for _ in $(seq 400); do
    [[ -s $work/$name.rc ]] && break
    sleep 0.05
  done
  check "$name" "exit code $code" test "$(cat "$work/$name.rc" 2>/dev/null)" = "$code"
  check "$name" "the message on standard error" \
    test "$(cat "$work/$name.err")" = "spiral: $message"
}
hangup_case() {
  # Effects mode waiting at the menu.
  local name=hangup-effects
  start "$name" "trap 'hup=1' HUP" "" || { check "$name" "started" false; return; }
  reach_menu || check "$name" "the menu appeared" false
  hangup_end "$name" 1 "ввод закончился"
}
hangup_ignored_case() {
  # Plain mode at a prompt under nohup's SIGHUP ignored: the dead terminal is
  # the end of input.
  local name=hangup-ignored
  start "$name" "trap '' HUP" "" nocool || { check "$name" "started" false; return; }
  wait_for "Ваш выбор..." 60 || check "$name" "the choice prompt" false
  hangup_end "$name" 1 "ввод закончился"
}

# Standard input at its end from the start, output the terminal (plain).
end_of_input_case() {
  local name=end-of-input
  start "$name" "" "</dev/null" nocool || { check "$name" "started" false; return; }
  echo 0 >"$work/$name.mark"
  expect_end "$name" 1 "ввод закончился"
  check "$name" "the choice screen was drawn" wait_for "Ваш выбор..." 0
}

# The same in a window too small from the start: the notice is all that was
# drawn, and its modes are undone all the same (cursor shown, autowrap on),
# the cursor left below the notice.
end_of_input_small_case() {
  local name=end-of-input-small
  columns=60 rows=20 start "$name" "" "</dev/null" nocool ||
    { check "$name" "started" false; return; }
  echo 0 >"$work/$name.mark"
  expect_end "$name" 1 "ввод закончился"
  check "$name" "autowrap on" test "$(t display -p -t "$name" '#{wrap_flag}')" = 1
  check "$name" "the notice stays" wait_for "Увеличьте окно терминала до 80x25" 0
  check "$name" "the cursor rests on the line below it" \
    test "$(t display -p -t "$name" '#{cursor_x},#{cursor_y}')" = "0,1"
}

# Effects mode with the keyboard a terminal but the output a file.
output_to_file_case() {
  local name=output-to-file
  start "$name" "" ">$work/effects.txt" || { check "$name" "started" false; return; }
  timeout 10 tmux -L "$socket" wait-for "done-$name"
  check "$name" "exit code 2" test "$(cat "$work/$name.rc")" = 2
  check "$name" "the message names nocool" grep -q nocool "$work/$name.err"
  check "$name" "the file stays empty" test ! -s "$work/effects.txt"
  check "$name" "termios untouched" cmp -s "$work/$name.before" "$work/$name.after"
  check "$name" "nothing reached the terminal" test ! -s "$work/$name.out"
}

# A fault (here sent from outside) restores the terminal as TERM does, then
# takes its default action.
fault_case() {  # <signal>
  local sig=$1 name="fault-$1"
  start "$name" "" "" || { check "$name" "started" false; return; }
  reach_dialog || check "$name" "the x1 dialog opened" false
  signal "$name" "$sig"
  expect_end "$name" "$(exit_code_of "$sig")"
}

# The terminal stops taking output (as a stalled connection does: here its
# output is suspended, tcflow TCOOFF) while the program waits at the menu;
# a key makes it draw, and its write blocks. A signal must still end it, with
# termios restored, however few of the restoring bytes the terminal takes.
tty_flow() {  # <tty> off|on
  perl -MPOSIX -MFcntl -e 'sysopen(my $f, $ARGV[0], O_RDWR | O_NOCTTY) or die "$ARGV[0]: $!";
    POSIX::tcflow(fileno($f), $ARGV[1] eq "off" ? POSIX::TCOOFF() : POSIX::TCOON()) or die "$!"' \
    "$1" "$2"
}
# Whether the process (its main thread) waits in write(2): 1 on x86-64, 64
# on aarch64.
writes_blocked() {
  local call
  read -r -a call <"/proc/$1/task/$1/syscall" 2>/dev/null || return 1
  [[ ${call[0]} == 1 || ${call[0]} == 64 ]]
}
ended_within() {  # <pid> <seconds>: gone (or a zombie) in time
  local pid=$1 tries
  for ((tries = 0; tries < $2 * 20; tries++)); do
    [[ $(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) =~ ^(Z|)$ ]] && return 0
    sleep 0.05
  done
  return 1
}
stalled_case() {  # <signal>
  local sig=$1 name="stalled-$1" tty
  start "$name" "" "" || { check "$name" "started" false; return; }
  reach_menu || check "$name" "the menu appeared" false
  tty=$(t display -p -t "$name" '#{pane_tty}')
  tty_flow "$tty" off
  key Down
  check "$name" "the drawing blocks" wait_until 60 writes_blocked "$(cat "$work/$name.pid")"
  signal "$name" "$sig"
  # The pane's shell reports the signal on the stopped terminal and waits in
  # turn, so the program's end is seen by its process.
  check "$name" "the program ended within 2 s" ended_within "$(cat "$work/$name.pid")" 2
  tty_flow "$tty" on
  if timeout 5 tmux -L "$socket" wait-for "done-$name" 2>/dev/null || [[ -s $work/$name.rc ]]; then
    check "$name" "exit code $(exit_code_of "$sig")" \
      test "$(cat "$work/$name.rc")" = "$(exit_code_of "$sig")"
    check "$name" "termios as before" cmp -s "$work/$name.before" "$work/$name.after"
  fi
}

# Keys typed during the intro (Up Up Enter: the shell's last command again)
# are the program's, however it ends: a signal discards them as a normal end
# does (expect_end counts what is left unread).
typeahead_case() {  # <signal>
  local sig=$1 name="typeahead-$1"
  start "$name" "" "" || { check "$name" "started" false; return; }
  wait_until 60 pane_raw || check "$name" "the intro runs" false
  key Up Up Enter
  check "$name" "the keys arrived" wait_until 60 keys_typed "$name" 7
  signal "$name" "$sig"
  expect_end "$name" "$(exit_code_of "$sig")"
}

# The terminal's open file description left non-blocking by another program
# (O_NONBLOCK set on the pane's descriptor before the start), and its output
# stopped for 3 s while the intro draws: the program waits for the terminal
# as it would on a blocking one, then goes on to the menu, and its end leaves
# the terminal usable.
nonblocking_case() {
  local name=nonblocking tty
  # After the pane's tmux client has run: it makes the descriptor blocking.
  late_prelude="perl -MFcntl -e 'fcntl(STDOUT, F_SETFL, fcntl(STDOUT, F_GETFL, 0) | O_NONBLOCK) or die \$!'" \
    start "$name" "" "" || { check "$name" "started" false; return; }
  wait_until 60 pane_raw || check "$name" "the intro runs" false
  tty=$(t display -p -t "$name" '#{pane_tty}')
  tty_flow "$tty" off
  sleep 3
  tty_flow "$tty" on
  check "$name" "still running after the stall" test ! -s "$work/$name.rc"
  check "$name" "the intro goes on to the menu" reach_menu
  signal "$name" TERM
  expect_end "$name" 143
}

# A plot file that is a FIFO with a reader (which a probe that opens and
# closes it would end, and then the real write would block for ever), and
# one without: refused at the start as not a regular file, before anything is
# drawn, and the program ends at once.
fifo_case() {  # <effects|nocool>
  local name="fifo-$1" mode=
  [[ $1 == nocool ]] && mode=nocool
  mkfifo "$work/$name.svg"
  start "$name" "cat '$work/$name.svg' >'$work/$name.got' &" "" --plot="$work/$name.svg" $mode ||
    { check "$name" "started" false; return; }
  echo 0 >"$work/$name.mark"
  if ! timeout 5 tmux -L "$socket" wait-for "done-$name"; then
    check "$name" "the program ended within 5 s" false
    return
  fi
  check "$name" "exit code 5" test "$(cat "$work/$name.rc")" = 5
  check "$name" "the message on standard error" test "$(cat "$work/$name.err")" = \
    "spiral: не удалось открыть $work/$name.svg: не обычный файл"
  check "$name" "termios as before" cmp -s "$work/$name.before" "$work/$name.after"
  check "$name" "nothing reached the terminal" test ! -s "$work/$name.out"
  check "$name" "the FIFO is left in place" test -p "$work/$name.svg"
  timeout 2 sh -c 'echo >"$1"' _ "$work/$name.svg"  # ends the reader
}

# The window closes (SIGHUP ignored) during a long plain-mode search (hours
# to its end) and during the intro's first animation: the program
# ends at once, as at a prompt.
closed_in_search_case() {
  local name=closed-in-search answer
  start "$name" "trap '' HUP" "" nocool || { check "$name" "started" false; return; }
  wait_for "Ваш выбор..." 60 || check "$name" "the choice prompt" false
  key 2 Enter
  wait_for "Начальное значение x1..." 60 || check "$name" "the first prompt" false
  for answer in -1e11 1e11 -10 10 -10 10 0.5 0.00001; do key -- "$answer" Enter; done
  wait_for "Пожалуйста, подождите..." 60 || check "$name" "the search started" false
  sleep 0.3
  hangup_end "$name" 1 "ввод закончился"
}
closed_in_intro_case() {
  local name=closed-in-intro
  start "$name" "trap '' HUP" "" || { check "$name" "started" false; return; }
  wait_until 60 pane_raw || check "$name" "the intro runs" false
  hangup_end "$name" 1 "ввод закончился"
}

# Broken audio set-ups, each of which once aborted, crashed, blocked or ate
# the memory of the program, or printed on its standard error: the program
# runs silent to the menu, stays small, and ends at once when its terminal
# closes (the speaker is taken down on the way), saying only that.
printf 'pcm.!default {{{ type \x01\x02 ]]] @hooks [ = ;\n"unterminated\n}}}\n' >"$work/garbage.conf"
mkfifo "$work/fifo"
long_name() { printf 'j%.0s' $(seq "$1"); }
audio_settings=(
  "ALSA_CONFIG_PATH=/nonexistent" "ALSA_CONFIG_PATH=/dev/null" "ALSA_CONFIG_PATH=$work"
  "ALSA_CONFIG_PATH=/dev/zero" "ALSA_CONFIG_PATH=$work/fifo"
  "ALSA_CONFIG_PATH=$work/garbage.conf" "JACK_DEFAULT_SERVER=$(long_name 300)"
  "JACK_DEFAULT_SERVER=$(long_name 5000)"
)
audio_case() {  # <index into audio_settings>
  local name="audio-$1" setting=${audio_settings[$1]} pid peak
  start "$name" "trap 'hup=1' HUP; export '$setting'" "" ||
    { check "$name" "started" false; return; }
  check "$name" "the menu appeared (${setting:0:40})" reach_menu
  pid=$(cat "$work/$name.pid")
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
  check "$name" "peak memory ${peak:-?} kB under 40 MB" test "${peak:-999999}" -lt 40960
  check "$name" "nothing on standard error at the menu" test ! -s "$work/$name.err"
  hangup_end "$name" 1 "ввод закончился"
}

# Standard descriptors closed at start, and an output that cannot be written:
# no terminal needed. The answers give the default search of function 1.
descriptors_case() {
  local name=descriptors answers=$'1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n' rc
  local lost="spiral: не удалось записать вывод"
  timeout 10 "$spiral" nocool <&- >"$work/$name.out" 2>"$work/$name.err"
  rc=$?
  check "$name" "closed input: exit code 1 (was $rc)" test "$rc" = 1
  check "$name" "closed input: the message" \
    test "$(cat "$work/$name.err")" = "spiral: ввод закончился"
  timeout 10 "$spiral" nocool <<<"$answers" >/dev/full 2>"$work/$name.err"
  rc=$?
  check "$name" "full disk: exit code 4 (was $rc)" test "$rc" = 4
  check "$name" "full disk: the message" grep -qF "$lost: " "$work/$name.err"
  timeout 10 "$spiral" nocool <<<"$answers" >&- 2>"$work/$name.err"
  rc=$?
  check "$name" "closed output: exit code 4 (was $rc)" test "$rc" = 4
  check "$name" "closed output: the message" grep -qF "$lost: " "$work/$name.err"
  # A pipe whose read end is closed before the program starts; with SIGPIPE
  # ignored (kept so across exec) every write fails with EPIPE.
  perl -e 'pipe(my $r, my $w) or die; close $r; $SIG{PIPE} = "IGNORE";
           open(STDOUT, ">&", $w) or die; close $w; exec @ARGV or die' \
    timeout 10 "$spiral" nocool <<<"$answers" 2>"$work/$name.err"
  rc=$?
  check "$name" "closed pipe: exit code 4 (was $rc)" test "$rc" = 4
  check "$name" "closed pipe: the message" grep -qF "$lost: " "$work/$name.err"
  # The same answers to a working output: exit 0, quiet.
  timeout 10 "$spiral" nocool <<<"$answers" >/dev/null 2>&-
  rc=$?
  check "$name" "closed standard error: exit code 0 (was $rc)" test "$rc" = 0
}

cases=()
for sig in ABRT SEGV BUS FPE ILL; do cases+=("fault_case $sig"); done
for sig in TERM HUP INT QUIT; do cases+=("stalled_case $sig"); done
for i in "${!audio_settings[@]}"; do cases+=("audio_case $i"); done
cases+=(closed_in_search_case closed_in_intro_case descriptors_case)
for sig in TERM INT QUIT; do cases+=("typeahead_case $sig"); done
cases+=(nonblocking_case "fifo_case effects" "fifo_case nocool")
for stage in intro dialog search farewell; do
  for sig in TERM HUP INT; do cases+=("effects_signal_case $stage $sig"); done
done
for sig in TERM HUP INT; do cases+=("plain_signal_case search $sig"); done
for sig in HUP INT; do cases+=("plain_signal_case prompt $sig"); done
cases+=(resize_case reference_case hangup_case hangup_ignored_case end_of_input_case
  end_of_input_small_case output_to_file_case)

t new-session -d -s keep "sleep 600"  # the server lives while cases start
pids=()
for one in "${cases[@]}"; do
  # FAULTS_ONLY (an extended regular expression) picks cases while debugging.
  [[ $one =~ ${FAULTS_ONLY:-.} ]] || continue
  $one &
  pids+=($!)
done
wait "${pids[@]}"

cat "$work"/*.log
failed=$(cat "$work"/*.log | grep -c '^FAIL')
passed=$(cat "$work"/*.log | grep -c '^ok')
echo "faults_test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
