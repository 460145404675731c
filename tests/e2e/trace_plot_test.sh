#!/usr/bin/env bash
# --trace=FILE and --plot=FILE on the built program, in the plain mode with
# its answers piped: the options may stand before or after "nocool", the
# report is the same as without them, the trace is JSON Lines that ends with
# the result, the plot is well-formed XML, and a file that cannot be created
# (or one file for both) is said on standard error with exit code 5 before
# anything else happens; files of an earlier run stay until a search replaces
# them; without a thread for the files, or under a memory limit, the report
# stays whole.
# Usage: trace_plot_test.sh <path to spiral>
set -u
source "$(dirname "$0")/russian_messages.sh"

source "$(dirname "$0")/e2e_basics.sh" "$1"

answers='1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n'
# The report without its elapsed time, which differs from run to run.
report() { grep -v 'время:' "$1"; }

printf "$answers" | timeout 20 "$spiral" nocool >"$work/plain.out" 2>"$work/plain.err"
[[ $? == 0 ]] || fail "without options: exit code"

for order in "nocool --trace=$work/t.jsonl --plot=$work/p.svg" \
             "--trace=$work/t.jsonl --plot=$work/p.svg nocool"; do
  rm -f "$work/t.jsonl" "$work/p.svg"
  # shellcheck disable=SC2086
  printf "$answers" | timeout 20 "$spiral" $order >"$work/out" 2>"$work/err"
  rc=$?
  [[ $rc == 0 ]] || fail "$order: exit code $rc"
  [[ -s $work/err ]] && fail "$order: standard error: $(cat "$work/err")"
  diff <(report "$work/plain.out") <(report "$work/out") >/dev/null ||
    fail "$order: the report differs from the one without options"
  [[ -s $work/t.jsonl ]] || { fail "$order: no trace"; continue; }
  head -1 "$work/t.jsonl" | grep -q '^{"event":"setup","search":1,"mode":"plain","function":1,' ||
    fail "$order: the trace does not start with the set-up: $(head -c 200 "$work/t.jsonl")"
  tail -1 "$work/t.jsonl" |
    grep -qE '^\{"event":"end","outcome":"result","point":\[0\.9999803086438987[0-9]*,1\.9999812288479006[0-9]*,2\.9999815236078575[0-9]*\],"value":3\.735451792865206[0-9]*,' ||
    fail "$order: the trace does not end with the result: $(tail -1 "$work/t.jsonl")"
  [[ $(grep -c '"event":"walk_end".*"steps":47,' "$work/t.jsonl") == 3 ]] ||
    fail "$order: not three walks of 47 steps"
  grep -qv '^{"event":"[a-z_]*".*}$' "$work/t.jsonl" && fail "$order: a line that is not an object"
  xmllint --noout --nonet "$work/p.svg" 2>"$work/xml" || fail "$order: the plot is not well-formed: $(cat "$work/xml")"
done

# A file that cannot be created: said at once, nothing shown, exit code 5.
printf "$answers" | timeout 20 "$spiral" nocool --plot="$work/no/such/dir/p.svg" >"$work/out" 2>"$work/err"
rc=$?
[[ $rc == 5 ]] || fail "unwritable plot: exit code $rc"
grep -q "$work/no/such/dir/p.svg" "$work/err" || fail "unwritable plot: not said: $(cat "$work/err")"
[[ -s $work/out ]] && fail "unwritable plot: the program ran anyway"

# One file for both options, under two spellings: refused at the start as an
# unwritable one is (the plot would replace the trace).
printf "$answers" | timeout 20 "$spiral" nocool --trace="$work/same" --plot="$work/./same" \
  >"$work/out" 2>"$work/err"
rc=$?
[[ $rc == 5 ]] || fail "one file for both: exit code $rc"
[[ $(cat "$work/err") == "spiral: не удалось открыть $work/./same: один файл для --trace и --plot" ]] ||
  fail "one file for both: the message: $(cat "$work/err")"
[[ -e $work/same || -s $work/out ]] && fail "one file for both: the program ran anyway"

# Files of an earlier run are replaced only by a search's: input that ends
# before the first search (exit 1) leaves them as they were.
mkdir "$work/old"
echo "earlier trace" >"$work/old/t.jsonl"
echo "earlier plot" >"$work/old/p.svg"
timeout 20 "$spiral" nocool --plot="$work/old/p.svg" --trace="$work/old/t.jsonl" </dev/null \
  >/dev/null 2>"$work/err"
rc=$?
[[ $rc == 1 ]] || fail "no search: exit code $rc"
[[ $(cat "$work/old/t.jsonl") == "earlier trace" && $(cat "$work/old/p.svg") == "earlier plot" ]] ||
  fail "no search: the earlier files were changed"
[[ $(ls -A "$work/old" | wc -l) == 2 ]] || fail "no search: files left: $(ls -A "$work/old")"

# A TERM at moments from the search (function 2 over x1 from -1e5 to 1e5
# takes about 0.7 s here) to the files' writing (the program then waits at
# the report's last key): each file holds the earlier run's content or a
# whole new one, never a part, and no temporary file is left.
mkdir "$work/kill"
mkfifo "$work/kill.in"
long_answers='2\n-100000\n100000\n-10\n10\n-10\n10\n0.5\n0.00001\n'
for delay in 0.2 0.5 0.6 0.65 0.7 0.75 0.8 0.9 1.2; do
  echo "earlier trace" >"$work/kill/t.jsonl"
  echo "earlier plot" >"$work/kill/p.svg"
  timeout 20 "$spiral" nocool --trace="$work/kill/t.jsonl" --plot="$work/kill/p.svg" \
    <"$work/kill.in" >/dev/null 2>&1 &
  pid=$!
  exec 3>"$work/kill.in"  # kept open: the report's last key never comes
  printf "$long_answers" >&3
  sleep "$delay"
  kill -TERM "$pid"  # timeout hands it on
  wait "$pid" 2>/dev/null
  exec 3>&-
  [[ $(cat "$work/kill/t.jsonl") == "earlier trace" ]] ||
    tail -1 "$work/kill/t.jsonl" | grep -q '^{"event":"end",' ||
    fail "TERM after ${delay} s: the trace is cut: $(tail -c 100 "$work/kill/t.jsonl")"
  [[ $(cat "$work/kill/p.svg") == "earlier plot" ]] || xmllint --noout --nonet "$work/kill/p.svg" 2>/dev/null ||
    fail "TERM after ${delay} s: the plot is cut ($(stat -c %s "$work/kill/p.svg") bytes)"
  [[ $(ls -A "$work/kill" | wc -l) == 2 ]] || fail "TERM after ${delay} s: files left: $(ls -A "$work/kill")"
done

# The same at random moments of a short search's writing (a link and a rename
# apart): 200 kills, and still no temporary file is left.
mkdir "$work/race"
mkfifo "$work/race.in"
left=0
for _ in $(seq 200); do
  "$spiral" nocool --trace="$work/race/t.jsonl" --plot="$work/race/p.svg" <"$work/race.in" \
    >/dev/null 2>&1 &
  pid=$!
  exec 3>"$work/race.in"
  printf '1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n' >&3
  sleep "$(printf '0.%03d' $((RANDOM % 30 + 3)))"
  kill -TERM "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exec 3>&-
  if ls -A "$work/race" | grep -q '^\.'; then
    left=$((left + 1))
    rm -f "$work/race"/.??*
  fi
done
[[ $left == 0 ]] || fail "TERM while the files are put in place: $left of 200 runs left a temporary"

# No thread for the files (here every thread creation fails, as under a tight
# memory limit): the report is whole and the files are written after it.
cat >"$work/no_threads.c" <<'EOF'
#include <errno.h>
#include <pthread.h>
int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                   void *(*start)(void *), void *argument) {
  (void)thread, (void)attributes, (void)start, (void)argument;
  return EAGAIN;
}
EOF
if cc -shared -fPIC -o "$work/no_threads.so" "$work/no_threads.c" 2>"$work/cc"; then
  rm -f "$work/t.jsonl" "$work/p.svg"
  printf "$answers" | LD_PRELOAD="$work/no_threads.so" timeout 20 "$spiral" nocool \
    --trace="$work/t.jsonl" --plot="$work/p.svg" >"$work/out" 2>"$work/err"
  rc=$?
  [[ $rc == 0 ]] || fail "no thread: exit code $rc ($(cat "$work/err"))"
  diff <(report "$work/plain.out") <(report "$work/out") >/dev/null || fail "no thread: the report differs"
  tail -1 "$work/t.jsonl" 2>/dev/null | grep -q '^{"event":"end","outcome":"result",' ||
    fail "no thread: the trace is not whole"
  xmllint --noout --nonet "$work/p.svg" 2>/dev/null || fail "no thread: the plot is not whole"
else
  fail "no thread: the shim did not build: $(cat "$work/cc")"
fi

# Under memory limits that the program itself runs in: the report is always
# whole; the files are whole, or given up with a message (exit code 5). A
# limit too tight for the program itself is said (exit code 7), not an abort,
# unless even its libraries cannot be loaded (127).
for limit in 10000 10500 11000 11500 12000 13000 15000 20000; do
  (ulimit -v $limit && printf "$answers" | timeout 20 "$spiral" nocool >/dev/null 2>"$work/err")
  rc=$?
  if ((rc != 0)); then
    [[ $rc == 127 || ($rc == 7 && $(cat "$work/err") == "spiral: не хватило памяти") ]] ||
      fail "ulimit -v $limit without the files: exit code $rc, $(head -c 200 "$work/err")"
    continue
  fi
  rm -f "$work/t.jsonl" "$work/p.svg" "$work/x.html"
  (ulimit -v $limit && printf "$answers" | timeout 20 "$spiral" nocool --trace="$work/t.jsonl" \
    --plot="$work/p.svg" --explain="$work/x.html" >"$work/out" 2>"$work/err")
  rc=$?
  diff <(report "$work/plain.out") <(report "$work/out") >/dev/null ||
    fail "ulimit -v $limit: the report differs (exit code $rc, $(cat "$work/err"))"
  if [[ $rc == 0 ]]; then
    tail -1 "$work/t.jsonl" | grep -q '^{"event":"end","outcome":"result",' ||
      fail "ulimit -v $limit: the trace is not whole"
    xmllint --noout --nonet "$work/p.svg" 2>/dev/null || fail "ulimit -v $limit: the plot is not whole"
    grep -q '</html>' "$work/x.html" || fail "ulimit -v $limit: the page is not whole"
  else
    [[ $rc == 5 && $(cat "$work/err") == "spiral: не удалось записать файлы поиска: не хватило памяти" ]] ||
      fail "ulimit -v $limit: exit code $rc, $(cat "$work/err")"
  fi
done

finish
