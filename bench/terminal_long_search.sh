#!/usr/bin/env bash
# The cost of the live panel: two long searches (x1 from -1e6 to 1e6,
# everything else default) at a tmux terminal of 80x25: function 1, whose
# time goes into millions of scan steps, and function 2, whose time goes into
# walks of millions of steps. Each runs in the effects mode (the panel drawn
# every 16 ms) and in the plain mode (a silent search), timed by the
# program's own clock: the panel's "Время поиска" and the report's "время".
# Prints one line per run and, per function, the medians with their ratio.
# Usage: terminal_long_search.sh <path to spiral> [runs] [functions, "1 2"]
set -eu
source "$(dirname "$0")/../tests/e2e/tmux_harness.sh" long "$1"
source "$(dirname "$0")/../tests/e2e/menu_keys.sh"
runs=${2:-3}
functions=${3:-1 2}

# Waits for the text (seconds), or ends the script.
await() { wait_for "$1" "${2:-60}" || { echo "timed out waiting for $1" >&2; exit 1; }; }
# The time as milliseconds: "0h:00m:01s:23ms" or "0m:1s:23ms", whose last
# figure is in hundredths of a second.
to_ms() { sed -E 's/([0-9]+)h:/\1 /; s/([0-9]+)m:([0-9]+)s:([0-9]+)ms/\1 \2 \3/' <<<"$1" |
  awk 'NF == 4 { print (($1 * 60 + $2) * 60 + $3) * 1000 + $4 * 10 }
       NF == 3 { print ($1 * 60 + $2) * 1000 + $3 * 10 }'; }

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for function in $functions; do
plain_ms=() effects_ms=()
for run in $(seq "$runs"); do
  t new-session -d -s "$session" -x 80 -y 25 "'$spiral' nocool; sleep 600"
  await 'Ваш выбор'
  for answer in "$function" -1000000 1000000 -10 10 -10 10 0.5 0.00001; do
    key -l -- "$answer"
    key Enter
    sleep 0.2
  done
  await 'время:' 120
  shown=$(screen_text | grep -oE 'время: [0-9]+m:[0-9]+s:[0-9]+ms' | cut -d' ' -f2)
  plain_ms+=("$(to_ms "$shown")")
  kill_server

  t new-session -d -s "$session" -x 80 -y 25 "'$spiral'; sleep 600"
  wait_highlighted function 1 60 || { echo "no function menu" >&2; exit 1; }
  if ((function == 2)); then
    move_to function 2 Down || { echo "function 2 not highlighted" >&2; exit 1; }
  fi
  key Enter
  answer_dialogs "-1000000 1000000" "Enter Enter" "Enter Enter" "Enter Enter" ||
    { echo "no parameter field" >&2; exit 1; }
  await 'Данные:'
  # The search has ended when the panel's clock, once it has started, stands
  # still for a second (the panel waits for a key then).
  previous=""
  until [[ -n $previous && $previous != *"0h:00m:00s:00ms"* && $(row 18) == "$previous" ]]; do
    previous=$(row 18)
    sleep 1
  done
  shown=$(grep -oE '[0-9]+h:[0-9]+m:[0-9]+s:[0-9]+ms' <<<"$previous")
  effects_ms+=("$(to_ms "$shown")")
  kill_server
  echo "function $function, run $run: plain ${plain_ms[-1]} ms, effects ${effects_ms[-1]} ms"
done
plain=$(median "${plain_ms[@]}")
effects=$(median "${effects_ms[@]}")
awk -v f="$function" -v p="$plain" -v e="$effects" 'BEGIN {
  printf "long search of function %d at tmux: plain %d ms, effects %d ms (medians), effects / plain = %.2f\n", f, p, e, e / p }'
done
