#!/usr/bin/env bash
# The plain console mode with its answers piped in and its output piped out:
# the screens come out as plain text (no control sequences) separated by
# form feeds, the answers echoed; the default search for function 1 reports
# its figures and ends with exit code 0; an overflow, a walk that repeats
# itself and a scan that stalls end with exit code 3, each in its own words;
# input that ends at a prompt ends with exit code 1 and a message, as does
# endless input that answers nothing (1000 refusals in a row); a TERM
# during a search writes the page in progress; a terminal that cannot be set
# up ends with exit code 6 and a message.
# Usage: plain_pipe_test.sh <path to spiral>
set -u
source "$(dirname "$0")/russian_messages.sh"

source "$(dirname "$0")/e2e_basics.sh" "$1"

# run <answers> : runs spiral nocool on them; sets rc, out, err.
run() {
  printf "$1" | timeout 20 "$spiral" nocool >"$work/out" 2>"$work/err"
  rc=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

expect_line() {
  grep -qxF -- "$1" "$work/out" || fail "$2: no line '$1' in the output"
}

# --- Defaults for function 1 ---------------------------------------------
run '1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n'
[[ $rc == 0 ]] || fail "defaults: exit code $rc"
[[ -z $err ]] || fail "defaults: standard error: $err"
grep -q $'\e' "$work/out" && fail "defaults: control sequences in the output"
[[ $(grep -c $'^\f$' "$work/out") == 2 ]] || fail "defaults: not three pages"
expect_line "           Выберите функцию:" defaults
expect_line "  Ваш выбор...1" defaults
expect_line "  Начальное значение x1...-10" defaults
expect_line "  Конечное значение x3....10" defaults
expect_line "  Начальный шаг...........0.5" defaults
expect_line "  Погрешность.............0.00001" defaults
expect_line "  Пожалуйста, подождите..." defaults
report=$(awk 'BEGIN { RS = "\f\n" } END { printf "%s", $0 }' "$work/out")
expected_report=$(
  cat <<'EOF'


                exp(x1 + x2 + x3)
  1.  f(x) = ───────────────────────
                x1 * x2^2 * x3^3


   x1_min = 0.999980309
   x2_min = 1.999981229
   x3_min = 2.999981524

    y_min = 3.735451793

   dx = 0.000002239691
    e = 0.000010000000

 всего итераций: 141
EOF
)
[[ ${report%%$'\n\n время'*} == "$expected_report" ]] ||
  fail "defaults: the report differs: $(diff <(echo "$expected_report") <(echo "${report%%$'\n\n время'*}"))"
grep -qE '^ время: [0-5]?[0-9]m:[0-5]?[0-9]s:[0-9]{1,2}ms$' "$work/out" || fail "defaults: no time line"

# Answers without the last key, and the last answer without its line end:
# the end of input counts as ENTER and as the report's key.
run '1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001'
[[ $rc == 0 ]] || fail "unterminated: exit code $rc"
expect_line " всего итераций: 141" unterminated

# Refused answers are asked again; DOS line ends work too.
run '4\r\nabc\r\n2 more\r\n-10\r\n10\r\n-10\r\n10\r\n-10\r\n10\r\n1..5\r\n0.5\r\n0.00001\r\n'
[[ $rc == 0 ]] || fail "refusals: exit code $rc"
expect_line "  Ваш выбор...2 more" refusals
expect_line "  Начальный шаг...........0.5" refusals
expect_line "                  x1 * x2 * x3" refusals

# --- Answers neither cut nor swallowed --------------------------------------
# 130 zeros and a 5 are more than a line holds: refused and asked again, not
# taken as 0. An Escape in piped text is a character of its answer (refused
# here), not the start of a sequence that swallows the answers after it.
zeros=$(printf '0%.0s' $(seq 130))
for first in "${zeros}5" '\033]2;x' '\033P1' '\033]' '\033P'; do
  run "1\n$first\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n"
  what="refused '${first:0:8}'"
  [[ $rc == 0 ]] || fail "$what: exit code $rc ($err)"
  report=$(awk 'BEGIN { RS = "\f\n" } END { printf "%s", $0 }' "$work/out")
  [[ ${report%%$'\n\n время'*} == "$expected_report" ]] || fail "$what: not the default report"
done

# --- Overflow in x3 --------------------------------------------------------
run '3\n-3\n3\n-2\n2\n-1\n4\n0.5\n0.00001\n\n'
[[ $rc == 3 ]] || fail "overflow: exit code $rc, not 3"
expect_line "Поиск остановлен: переполнение при поиске по x3." overflow
expect_line "Уменьшите начальный шаг или пределы." overflow
grep -qF "всего итераций" "$work/out" && fail "overflow: a report was printed"

# --- A walk that repeats itself in x3, a scan that stalls in x2 ---------------
run '3\n0.000001\n0.000002\n0.000001\n0.000002\n999999995000\n1000000005000\n0.1\n0.0000001\n\n'
[[ $rc == 3 ]] || fail "cycle: exit code $rc, not 3"
expect_line "Поиск остановлен: уточнение минимума зациклилось при поиске по x3." cycle
expect_line "Увеличьте погрешность или уменьшите пределы." cycle
run '1\n-10\n10\n1e30\n2e30\n-10\n10\n0.5\n0.00001\n\n'
[[ $rc == 3 ]] || fail "stall: exit code $rc, not 3"
expect_line "Поиск остановлен: сканирование не продвигается при поиске по x2." stall
expect_line "Увеличьте погрешность или уменьшите пределы." stall

# --- Huge values in fixed point on their rows ------------------------------
run '2\n1e37\n2e37\n-10\n10\n-10\n10\n1e35\n1e34\n\n'
[[ $rc == 0 ]] || fail "huge x1: exit code $rc"
expect_line "   x1_min = 9999999999997247579694765916372860928.000000000" "huge x1"
expect_line "   x2_min = -10.000000000" "huge x1"
run '2\n1e-25\n2e-25\n1e-25\n2e-25\n1\n2\n0.5\n0.00001\n\n'
[[ $rc == 0 ]] || fail "huge y: exit code $rc"
expect_line "    y_min = 99999999999987341964715491949689877862717023322112.000000000" "huge y"
expect_line "   dx = 0.000000000000" "huge y"

# --- Input ending at a prompt -----------------------------------------------
run '1\n-10\n10\n'
[[ $rc == 1 ]] || fail "closed input: exit code $rc, not 1"
[[ -n $err ]] || fail "closed input: no message on standard error"
expect_line "  Конечное значение x1....10" "closed input"

run ''
[[ $rc == 1 ]] || fail "empty input: exit code $rc, not 1"

# --- A search ended by TERM --------------------------------------------------
# A walk of about 10^12 steps in x2; the page in progress (the answers and
# the waiting line) is written before the program dies of the signal.
printf '2\n-3\n3\n-2\n2\n-1\n1\n0.4\n0.00001\n' >"$work/in"
"$spiral" nocool <"$work/in" >"$work/out" 2>"$work/err" &
pid=$!
wait_busy "$pid" 30 20 || fail "TERM: the search did not start"
kill -TERM "$pid"
wait "$pid"
rc=$?
[[ $rc == 143 ]] || fail "TERM: exit code $rc, not 143"
[[ $(grep -c $'^\f$' "$work/out") == 1 ]] || fail "TERM: not two pages"
expect_line "  Погрешность.............0.00001" TERM
[[ $(tail -n 1 "$work/out") == "  Пожалуйста, подождите..." ]] ||
  fail "TERM: the last line is '$(tail -n 1 "$work/out")'"

# --- A terminal that cannot be set up ----------------------------------------
# With four descriptors and three in use, the wake-up pipe cannot be made:
# a message of its own and exit code 6, nothing on standard output. (The
# loader still opens one library at a time.) Descriptors inherited past 2
# are closed first.
bash -c 'for fd in /proc/self/fd/*; do
           fd=${fd##*/}; ((fd > 2)) && eval "exec $fd>&-"
         done
         ulimit -n 4 && exec "$0" nocool' "$spiral" </dev/null >"$work/out" 2>"$work/err"
rc=$?
[[ $rc == 6 ]] || fail "set-up failure: exit code $rc, not 6"
grep -qF "spiral: не удалось настроить терминал: pipe2:" "$work/err" ||
  fail "set-up failure: standard error is '$(cat "$work/err")'"
[[ -s $work/out ]] && fail "set-up failure: output was written"

# Endless input that answers nothing (NULs without a line end, the same
# refused line for ever): 1000 refusals in a row at one prompt end the
# program with exit code 1, in seconds, with the message as the last line.
for source in "/dev/zero" "yes x" "yes 5 7"; do
  if [[ $source == /dev/zero ]]; then
    timeout 20 "$spiral" nocool </dev/zero >/dev/null 2>"$work/err"
  else
    $source | timeout 20 "$spiral" nocool >/dev/null 2>"$work/err"
  fi
  rc=$?
  [[ $rc == 1 ]] || fail "endless $source: exit code $rc, not 1"
  [[ $(tail -1 "$work/err") == 'spiral: не принято 1000 ответов подряд на вопрос "Ваш выбор..."' ]] ||
    fail "endless $source: the last line of standard error is '$(tail -1 "$work/err")'"
  [[ $(grep -c 'не принят ответ' "$work/err") == 1000 ]] || fail "endless $source: not 1000 refusals told"
done

finish "plain_pipe_test: all passed"
