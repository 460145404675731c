#!/usr/bin/env bash
# --trace=FILE and --plot=FILE on the built program, in the plain mode with
# its answers piped: the options may stand before or after "nocool", the
# report is the same as without them, the trace is JSON Lines that ends with
# the result, the plot is well-formed XML, and a file that cannot be created
# is said on standard error with exit code 5 before anything else happens.
# Usage: trace_plot_test.sh <path to spiral>
set -u

spiral=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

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
    grep -qE '^\{"event":"end","outcome":"result","point":\[0\.9999803086438987[0-9]*,1\.9999812288479006[0-9]*,2\.9999815236042195[0-9]*\],"value":3\.735451792865206[0-9]*,' ||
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

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all passed"
