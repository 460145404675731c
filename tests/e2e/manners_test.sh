#!/usr/bin/env bash
# How the program fits into a Unix session: terminals that cannot draw
# (TERM=dumb or unset) get text without a control sequence and the effects
# mode declines with exit code 2; NO_COLOR keeps the plain mode's colours
# off; `spiral nocool | tee log` shows each prompt and keystroke as they
# happen and logs the text pages; a window larger than 80x25 shows the screen
# in its middle, also after a resize, with the cursor left below it; the
# locale's 8-bit character sets on output and input; refused piped answers
# and the numeric failure are told on standard error, one line each.
# Usage: manners_test.sh <path to spiral>
set -u

source "$(dirname "$0")/tmux_harness.sh" manners "$1"

# Types an answer and ENTER (literally: "-10" is no option of send-keys).
answer() {
  key -l -- "$1"
  key Enter
}

answers='1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n'
# The default search's report through a pipe: the text pages to compare with.
printf "$answers" | "$spiral" nocool 2>/dev/null | grep -v 'время:' >"$work/pages"

# Runs spiral on a pseudo-terminal (script(1)) with the answers typed in and
# keeps every byte it writes there: on_terminal <output file> <env...> -- <args...>
# The run's exit code is the program's. Standard input stays open a while
# after the answers, so that its end does not overtake them. With UNTIL set (a
# Perl regular expression), the run is ended once its bytes match it.
on_terminal() {
  local out=$1 run
  shift
  local env=()
  while [[ $1 != -- ]]; do env+=("$1"); shift; done
  shift
  env "${env[@]}" timeout 20 script -qec "$spiral $*" /dev/null >"$out" 2>&1 \
    < <(sleep 0.3; printf "$answers"; sleep 1.5) &
  run=$!
  if [[ -n ${UNTIL:-} ]]; then
    for _ in $(seq 200); do
      grep -qaP -- "$UNTIL" "$out" && break
      sleep 0.1
    done
    kill "$run" 2>/dev/null  # timeout hands the signal on to script
  fi
  wait "$run"
}

# --- Terminals that cannot draw -------------------------------------------
for term in TERM=dumb -uTERM TERM=; do
  on_terminal "$work/dumb" "$term" -- nocool
  grep -q $'\x1b' "$work/dumb" && fail "$term: the plain mode sent control sequences"
  grep -qF 'Ваш выбор' "$work/dumb" || fail "$term: no choice prompt"
  grep -qF '   x1_min = 0.999980309' "$work/dumb" || fail "$term: no report"
  on_terminal "$work/dumb_effects" "$term" --
  rc=$?
  [[ $rc == 2 ]] || fail "$term: the effects mode ended with $rc, not 2"
  grep -qF 'этот терминал (TERM=dumb или TERM не задан) не может показать режим эффектов; запустите spiral nocool' \
    "$work/dumb_effects" || fail "$term: the effects mode's message: $(tr -d '\r' <"$work/dumb_effects")"
  # Not even the keyboard requests (kitty, modifyOtherKeys) went out.
  grep -q $'\x1b' "$work/dumb_effects" && fail "$term: the effects mode sent control sequences"
done

# Standard output alone redirected: the effects mode needs it to be the
# terminal as well.
on_terminal "$work/redirected" TERM=xterm -- ">$work/redirected.out"
rc=$?
[[ $rc == 2 ]] || fail "spiral > file: the effects mode ended with $rc, not 2"
grep -qF 'для эффектов нужен терминал; запустите spiral nocool' "$work/redirected" ||
  fail "spiral > file: the message: $(tr -d '\r' <"$work/redirected")"
[[ -s $work/redirected.out ]] && fail "spiral > file: something was written to the file"

# --- NO_COLOR --------------------------------------------------------------
colour_codes='\x1b\[([0-9;]*;)?(3[0-9]|4[0-9]|9[0-7])(;[0-9;]*)?m'
on_terminal "$work/coloured" TERM=xterm -- nocool
grep -qaP "$colour_codes" "$work/coloured" || fail "the plain mode sends no colours anyway"
on_terminal "$work/no_color" TERM=xterm NO_COLOR=1 -- nocool
grep -qaP "$colour_codes" "$work/no_color" && fail "NO_COLOR: the plain mode sent colour codes"
grep -qF 'x1_min = 0.999980309' "$work/no_color" || fail "NO_COLOR: no report"
# The effects mode's intro takes no keys: its run ends once colours went out.
UNTIL=$colour_codes on_terminal "$work/effects_no_color" TERM=xterm NO_COLOR=1 --
grep -qaP "$colour_codes" "$work/effects_no_color" || fail "NO_COLOR took the effects mode's colours"

# --- spiral nocool | tee log ----------------------------------------------
t new-session -d -s "$session" -x 80 -y 25 \
  "$spiral nocool | tee $work/tee.log; echo \$? >$rc_file; sleep 600"
wait_for 'Ваш выбор...' 20 || fail "tee: the choice prompt does not show before an answer"
key 1
wait_for 'Ваш выбор...1' 20 || fail "tee: the typed digit does not show before ENTER"
key Enter
wait_for 'Начальное значение x1...' 20 || fail "tee: the next prompt does not show"
for answer in -10 10 -10 10 -10 10 0.5 0.00001; do answer "$answer"; done
wait_for 'x1_min = 0.999980309' 10 || fail "tee: no report"
key x
for _ in $(seq 200); do [[ -s $rc_file ]] && break; sleep 0.1; done
[[ $(cat "$rc_file" 2>/dev/null) == 0 ]] || fail "tee: exit code $(cat "$rc_file" 2>/dev/null)"
grep -q $'\x1b' "$work/tee.log" && fail "tee: the log holds control sequences"
diff <(grep -v 'время:' "$work/tee.log") "$work/pages" >&2 || fail "tee: the log is not the text pages"
kill_server

# --- A larger window --------------------------------------------------------
t new-session -d -s "$session" -x 100 -y 30 "$spiral nocool; echo \$? >$rc_file; sleep 600"
t set-option -t "$session" window-size manual >/dev/null
# The choice prompt at column 3, row 17 of the screen: 10 columns and 2 rows
# further in a 100x30 window.
wait_for_row 19 '^ {12}Ваш выбор\.\.\.$' 20 || fail "100x30: the screen is not in the middle"
t resize-window -t "$session" -x 120 -y 40
wait_for_row 24 '^ {22}Ваш выбор\.\.\.$' 20 || fail "120x40: the screen did not move to the middle"
row 19 | grep -q 'Ваш выбор' && fail "120x40: the prompt is still at its old place"
for answer in 1 -10 10 -10 10 -10 10 0.5 0.00001; do answer "$answer"; done
wait_for 'x1_min = 0.999980309' 10 || fail "120x40: no report"
key x
for _ in $(seq 200); do [[ -s $rc_file ]] && break; sleep 0.1; done
last=$(screen_text | grep -n 'время:' | cut -d: -f1)
cursor=$(t display -p -t "$session" '#{cursor_x},#{cursor_y}')
# The report leaves its cursor on the row below its last line (row $last
# from 0); the shell's cursor goes below that, at column 1.
[[ $cursor == "0,$((last + 1))" ]] ||
  fail "120x40: the cursor at the end is at $cursor, not at 0,$((last + 1))"
kill_server

# --- Refused answers piped in ----------------------------------------------
printf '7\n1\nabc\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n' |
  "$spiral" nocool >"$work/refused.out" 2>"$work/refused.err"
printf '%s\n' 'spiral: не принят ответ "7" на вопрос "Ваш выбор..."' \
  'spiral: не принят ответ "abc" на вопрос "Начальное значение x1..."' >"$work/refused.want"
diff "$work/refused.want" "$work/refused.err" >&2 || fail "refused answers: not one line each"
# The screens are as they would be without the refusals.
diff <(grep -v 'время:' "$work/refused.out") "$work/pages" >&2 ||
  fail "refused answers: the pages changed"
printf '3\n-3\n3\n-2\n2\n-1\n4\n0.5\n0.00001\n\n' | "$spiral" nocool >/dev/null 2>"$work/failure.err"
rc=$?
[[ $rc == 3 ]] || fail "numeric failure: exit code $rc"
[[ $(cat "$work/failure.err") == "spiral: Поиск остановлен: переполнение при поиске по x3. Уменьшите начальный шаг или пределы." ]] ||
  fail "numeric failure: standard error holds '$(cat "$work/failure.err")'"

# --- Standard error in the usage text's language ---------------------------
# Under an English locale the messages are English; the screens stay
# Russian, and so do the prompts and answers quoted from them.
english() { LANG=en_US.UTF-8 "$spiral" "$@"; }
printf '7\n1\nabc\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n' |
  english nocool >"$work/english.out" 2>"$work/english.err"
printf '%s\n' 'spiral: answer "7" to "Ваш выбор..." refused' \
  'spiral: answer "abc" to "Начальное значение x1..." refused' >"$work/english.want"
diff "$work/english.want" "$work/english.err" >&2 || fail "English: the refused answers"
diff <(grep -v 'время:' "$work/english.out") "$work/pages" >&2 || fail "English: the pages changed"
printf '1\n-10\n' | english nocool >/dev/null 2>"$work/english.err"
[[ $(cat "$work/english.err") == "spiral: input ended" ]] ||
  fail "English: the end of input says '$(cat "$work/english.err")'"
printf '3\n-3\n3\n-2\n2\n-1\n4\n0.5\n0.00001\n\n' | english nocool >/dev/null 2>"$work/english.err"
[[ $(cat "$work/english.err") == "spiral: Search stopped: overflow while searching along x3. Reduce the initial step or the limits." ]] ||
  fail "English: the numeric failure says '$(cat "$work/english.err")'"
english --trace= nocool </dev/null >/dev/null 2>"$work/english.err"
[[ $(cat "$work/english.err") == "spiral: --trace= without a file name" ]] ||
  fail "English: the option without a file says '$(cat "$work/english.err")'"
english </dev/null >/dev/null 2>"$work/english.err"
[[ $(cat "$work/english.err") == "spiral: the effects mode needs a terminal; run spiral nocool" ]] ||
  fail "English: the effects mode without a terminal says '$(cat "$work/english.err")'"
on_terminal "$work/dumb_english" TERM=dumb LANG=en_US.UTF-8 --
grep -qF 'this terminal (TERM=dumb or TERM unset) cannot show the effects mode; run spiral nocool' \
  "$work/dumb_english" || fail "English, TERM=dumb: $(tr -d '\r' <"$work/dumb_english")"
# A trace refused at the start and one that cannot be written after the
# search (a file size limit, its signal ignored: the write fails with
# EFBIG), under each locale: LC_ALL before LANG.
for locale in "LANG=C:en" "LC_ALL=C.UTF-8 LANG=ru_RU.UTF-8:en" "LANG=ru_RU.UTF-8:ru"; do
  run_env=${locale%:*}
  if [[ ${locale##*:} == en ]]; then
    refused="spiral: cannot open /dev/null: not a regular file"
    unwritten="spiral: cannot write $work/limited.jsonl: File too large"
  else
    refused="spiral: не удалось открыть /dev/null: не обычный файл"
    unwritten="spiral: не удалось записать $work/limited.jsonl: File too large"
  fi
  env -u LC_ALL -u LC_MESSAGES $run_env "$spiral" nocool --trace=/dev/null </dev/null \
    >/dev/null 2>"$work/locale.err"
  rc=$?
  [[ $rc == 5 && $(cat "$work/locale.err") == "$refused" ]] ||
    fail "$run_env: a trace refused: exit code $rc, '$(cat "$work/locale.err")'"
  (trap '' XFSZ && ulimit -f 1 && printf "$answers" | env -u LC_ALL -u LC_MESSAGES $run_env \
    "$spiral" nocool --trace="$work/limited.jsonl" >/dev/null 2>"$work/locale.err")
  rc=$?
  [[ $rc == 5 && $(cat "$work/locale.err") == "$unwritten" ]] ||
    fail "$run_env: a trace not written: exit code $rc, '$(cat "$work/locale.err")'"
done

# --- The locale's 8-bit character sets --------------------------------------
locales=$work/locales
mkdir -p "$locales"
if localedef -i ru_RU -f KOI8-R "$locales/ru_RU.KOI8-R" 2>/dev/null &&
   localedef -i ru_RU -f CP1251 "$locales/ru_RU.CP1251" 2>/dev/null; then
  printf "$answers" | LOCPATH=$locales LC_ALL=ru_RU.KOI8-R "$spiral" nocool >"$work/koi8" 2>&1
  # KOI8-R has every glyph of these pages.
  diff <(iconv -f KOI8-R -t UTF-8 "$work/koi8" | grep -v 'время:') "$work/pages" >&2 ||
    fail "KOI8-R: the pages differ from the UTF-8 ones"
  printf "$answers" | LOCPATH=$locales LC_ALL=ru_RU.CP1251 "$spiral" nocool >"$work/cp1251" 2>&1
  iconv -f CP1251 -t UTF-8 "$work/cp1251" >"$work/cp1251.utf8" || fail "CP1251: not CP1251 text"
  grep -qF '  1.  f(x) = -----------------------' "$work/cp1251.utf8" ||
    fail "CP1251: the fraction line is not drawn with ASCII"
  grep -qF 'Выберите функцию:' "$work/cp1251.utf8" || fail "CP1251: no Russian text"
  # Typed Cyrillic in KOI8-R ("жук") comes in as the letters it is.
  printf '\xd6\xd5\xcb\n1\n' | LOCPATH=$locales LC_ALL=ru_RU.KOI8-R "$spiral" nocool \
    >/dev/null 2>"$work/koi8.err"
  iconv -f KOI8-R -t UTF-8 "$work/koi8.err" | grep -qF 'не принят ответ "жук"' ||
    fail "KOI8-R: the typed letters did not come in as typed"
  LOCPATH=$locales LC_ALL=ru_RU.KOI8-R "$spiral" --help | iconv -f KOI8-R -t UTF-8 |
    grep -qF 'Использование: spiral' || fail "KOI8-R: the usage is not Russian KOI8-R text"
else
  echo "note: localedef could not make the KOI8-R and CP1251 locales; not checked"
fi

finish
