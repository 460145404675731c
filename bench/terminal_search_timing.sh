#!/usr/bin/env bash
# Wall time of the default search for function 1 at a real terminal (tmux,
# 80x25), in the effects mode against the plain mode, and the bytes that the
# effects mode sends to the terminal while it searches. Each run is recorded
# with script(1)'s timing log:
# - plain: from the ENTER that confirms the last answer to the report (the
#   search plus clearing and writing the report);
# - effects: the search screen's last pause (1.35 s) is followed by the
#   frames of the search, which end when the program waits for the key after
#   the search; the first frame goes out as the first run starts.
# Usage: terminal_search_timing.sh <path to spiral> [runs]
set -eu
source "$(dirname "$0")/../tests/e2e/tmux_harness.sh" timing "$1"
source "$(dirname "$0")/../tests/e2e/menu_keys.sh"
runs=${2:-5}

# Waits for the text (seconds), or ends the script.
await() { wait_for "$1" "${2:-60}" || { echo "timed out waiting for $1" >&2; exit 1; }; }
start() {
  t new-session -d -s "$session" -x 80 -y 25 \
    "script -q -E never --log-io '$work/io' --log-timing '$work/tm' -c '$1'; tmux -L '$socket' wait-for -S done; sleep 600"
}
end_run() {
  timeout 30 tmux -L "$socket" wait-for done
  kill_server
}

for run in $(seq "$runs"); do
  start "'$spiral' nocool"
  await 'Ваш выбор'
  for answer in 1 -10 10 -10 10 -10 10 0.5 0.00001; do
    key -l -- "$answer"
    key Enter
    sleep 0.3
  done
  await 'время:'
  shown=$(screen_text | grep -oE 'время: [0-9m:s]+')
  key Enter
  end_run
  # The last input line is the ENTER after the report; the one before it
  # confirms the last answer. Time from there to the report.
  awk -v shown="$shown" '$1 == "I" || $1 == "O" { line[++n] = $1; delay[n] = $2; bytes[n] = $3 }
       END {
         last = 0; for (i = 1; i <= n; i++) if (line[i] == "I") { prev = last; last = i }
         # The waiting line goes out before the search, the report after it:
         # up to the last output before the next input.
         end = prev; for (i = prev + 1; i < last; i++) if (line[i] == "O") end = i
         ms = 0; for (i = prev + 1; i <= end; i++) ms += delay[i] * 1000
         printf "plain   run: %6.1f ms from ENTER to the report (%s)\n", ms, shown }' "$work/tm"

  start "'$spiral'"
  wait_highlighted function 1 60 || { echo "no function menu" >&2; exit 1; }
  key Enter
  wait_field_ready 10 || { echo "no parameter field" >&2; exit 1; }
  key C-j
  wait_for_row 10 '║  10\.0000000000[0-9]{5}  ║' 60 || { echo "the search did not end" >&2; exit 1; }
  shown=$(row 18 | grep -oE '[0-9]+h:[0-9]+m:[0-9]+s:[0-9]+ms')
  reach_what_next || { echo "no what-next menu" >&2; exit 1; }
  move_to next 2 Down || { echo "the exit not highlighted" >&2; exit 1; }
  key Enter
  end_run
  awk -v shown="$shown" '$1 == "I" || $1 == "O" { line[++n] = $1; delay[n] = $2; bytes[n] = $3 }
       END {
         for (i = 1; i <= n; i++) if (line[i] == "I") inputs++
         # Input 2 is Ctrl+J; the search frames follow the first long pause after it.
         seen = 0; for (i = 1; i <= n; i++) { if (line[i] == "I" && ++seen == 2) break }
         for (; i <= n && !(line[i] == "O" && delay[i] >= 1.3); i++) {}
         total = bytes[i]; frames = 1; ms = 0
         for (i++; i <= n && line[i] == "O" && delay[i] < 0.1; i++) { ms += delay[i] * 1000; total += bytes[i]; frames++ }
         printf "effects run: %6.1f ms of search frames, %d frames, %d bytes (panel: %s)\n", ms, frames, total, shown }' "$work/tm"
done
