#!/usr/bin/env bash
# The figures that matter, in one table: the engine against the engine kept
# as a baseline and against the bare cost of its evaluations, the presenter's
# bytes against ncurses on the same frames under each terminal type, the whole program in the plain mode through a pipe, the
# default search at a terminal in both modes, two long searches there with
# the live panel against the silent ones, the reveal effects and the
# intro against their nominal waits, and the bytes the presenter sends for
# each OpenBox against the bytes of the cells that change.
# Usage: summary.sh <build dir> [dir with the benchmarks' output]
# The output dir holds <program>.txt as bench/run.sh writes it; a program
# whose output is missing there is run here.
set -euo pipefail
build=$(realpath "${1:-build/release}")
here=$(dirname "$(realpath "$0")")
results=${2:-}
spiral=$build/src/driver/spiral
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[[ -n $results && -d $results ]] || results=$work

note() { echo "summary: $*" >&2; }
output_of() {  # the output of a benchmark program, running it if need be
  local file=$results/$1.txt
  if [[ ! -s $file ]]; then
    note "running $1"
    "$build/bench/$1" >"$file"
  fi
  cat "$file"
}

# --- The whole process: plain mode, answers piped ---------------------------
# hyperfine's CSV: command,mean,stddev,median,user,system,min,max (seconds).
hyperfine_ms() {  # <runs> <answers> -> "mean stddev user system" in ms
  hyperfine --style none --warmup 1 --runs "$1" --export-csv "$work/h.csv" \
    "printf '$2' | '$spiral' nocool >/dev/null" >/dev/null 2>"$work/hyperfine.log"
  awk -F, 'NR == 2 { printf "%.1f %.1f %.1f %.1f\n", $2 * 1000, $3 * 1000, $5 * 1000, $6 * 1000 }' \
    "$work/h.csv"
}
note "timing the plain mode through a pipe (hyperfine)"
# A few milliseconds each, shell start included.
read -r default_mean default_sd default_user default_sys < <(hyperfine_ms 30 \
  '1\n-10\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n')
# Function 2 over x1 from -1e6 to 1e6: millions of scan steps, each asking
# whether a key is waiting.
read -r long_mean long_sd long_user long_sys < <(hyperfine_ms 5 \
  '2\n-1000000\n1000000\n-10\n10\n-10\n10\n0.5\n0.00001\n\n')

# --- The default search at a terminal (tmux), one run of each mode ----------
note "timing the default search at a terminal (tmux, about 40 s)"
bash "$here/terminal_search_timing.sh" "$spiral" 1 >"$work/terminal.txt"
plain_terminal=$(awk '/^plain/ { print $3; exit }' "$work/terminal.txt")
effects_terminal=$(awk '/^effects/ { print $3; exit }' "$work/terminal.txt")
effects_detail=$(sed -n 's/^effects run: *[0-9.]* ms of search frames, //p' "$work/terminal.txt")
# Searches long enough to be seen: their cost with the live panel against
# the silent ones, by the program's own clock.
note "timing two long searches at a terminal in both modes (tmux, about 4 minutes)"
bash "$here/terminal_long_search.sh" "$spiral" 3 >"$work/long.txt"

# --- Reveal effects on a pseudo-terminal ------------------------------------
reveal=$(output_of reveal_timing_bench)
engine=$(output_of engine_bench | sed 's/\x1b\[[0-9;]*m//g')
bytes=$(output_of ncurses_bytes_bench)
traced=$(output_of trace_bench | sed 's/\x1b\[[0-9;]*m//g')

echo
echo "==================================== summary ===================================="
printf '%-44s %16s %16s\n' "measure" "measured" "against"
echo "---------------------------------------------------------------------------------"
for w in "function 1" "function 2" "function 3" "long walk"; do
  line=$(grep "^$w: today / baseline" <<<"$engine" || true)
  ratio=$(sed -n 's/.*= \([0-9.]*\) (\([0-9]*\) against \([0-9]*\) .*/\1/p' <<<"$line")
  counts=$(sed -n 's/.*= [0-9.]* (\([0-9]*\) against \([0-9]*\) .*/\1 \/ \2 evaluations/p' <<<"$line")
  printf '%-44s %16s %16s\n' "engine, $w: today / baseline" "${ratio:-?}x" "goal 0.750x"
  printf '  %s\n' "${counts:-?}"
done
for f in 1 2 3; do
  ratio=$(sed -n "s/^function $f: search \/ its evaluations = \([0-9.]*\).*/\1/p" <<<"$engine")
  printf '%-44s %16s %16s\n' "engine, function $f: search / evaluations" "${ratio:-?}x" "1.000x bare"
done
# bytes <type> <workload> <frames> <presenter> <ncurses> <wrong> <ncurses wrong>:
# one table per terminal type.
awk '$1 == "bytes" {
    if ($2 != type) {
      type = $2
      printf "bytes under %s, presenter / ncurses under the same type (goal 0.500x):\n", type
    }
    printf "  %-42s %16s %16s\n", $3, sprintf("%.3fx", $5 / $6), \
      sprintf("%d / %d", $5, $6)
    if ($7 + $8 > 0) printf "    frames wrong of %d: presenter %d, ncurses %d\n", $4, $7, $8
    sent[type] += $5; curses[type] += $6; wrong[type] += $7 + $8
  }
  END { for (t in sent) printf "  %-42s %16s %16s\n", "all, " t, \
          sprintf("%.3fx", sent[t] / curses[t]), "wrong " wrong[t] }' <<<"$bytes"
for f in 1 2 3; do
  recorded=$(sed -n "s/^function_$f: recorded \/ bare = \([0-9.]*\),.*/\1/p" <<<"$traced")
  written=$(sed -n "s/^function_$f: .*recorded and written \/ bare = \([0-9.]*\).*/\1/p" <<<"$traced")
  printf '%-44s %16s %16s\n' "traced, function $f: search recorded / bare" "${recorded:-?}x" "at most 2x"
  printf '%-44s %16s %16s\n' "  with trace and plot formatted (own thread)" "${written:-?}x" ""
done
printf '%-44s %16s %16s\n' "plain, piped, default search (hyperfine)" \
  "$default_mean ms" "± $default_sd ms"
printf '%-44s %16s %16s\n' "  user / system" "$default_user ms" "$default_sys ms"
printf '%-44s %16s %16s\n' "plain, piped, f2 x1 -1e6..1e6 (hyperfine)" "$long_mean ms" "± $long_sd ms"
printf '%-44s %16s %16s\n' "  user / system" "$long_user ms" "$long_sys ms"
printf '%-44s %16s %16s\n' "plain at tmux: ENTER to report" "${plain_terminal:-?} ms" ""
printf '%-44s %16s %16s\n' "effects at tmux: search frames" "${effects_terminal:-?} ms" ""
printf '  %s (a default search fits in a frame or two)\n' "${effects_detail:-?}"
for f in 1 2; do
  read -r long_plain long_effects long_ratio < <(sed -n \
    "s/^long search of function $f at tmux: plain \([0-9]*\) ms, effects \([0-9]*\) ms (medians), effects \/ plain = \([0-9.]*\)\$/\1 \2 \3/p" \
    "$work/long.txt")
  printf '%-44s %16s %16s\n' "f$f x1 -1e6..1e6 at tmux: effects / plain" "${long_ratio:-?}x" "goal 1.2x"
  printf '  by the program'"'"'s clock, medians of 3: plain %s ms, effects %s ms (panel every 16 ms)\n' \
    "${long_plain:-?}" "${long_effects:-?}"
done
walks=$(sed -n 's/^long walks, function 2: \(.*\) (fastest CPU times)$/\1/p' <<<"$engine")
printf '%-44s\n  %s\n' "engine, long walks of function 2" "${walks:-?}"
awk '
  $1 == "open_box" { n++; ms += $3; if ($3 > max) max = $3
    sent += $4; cells += $5; runs += $7; text += $8; moves += $9; colours += $10 }
  $1 == "present_picture" { pn++; pms += $3; if ($3 > pmax) pmax = $3
    psent += $4; pcells += $5; pruns += $7 }
  $1 == "intro" { intro = $2 }
  END {
    printf "%-44s %16s %16s\n", "OpenBox on a pty, mean (max) of " n, \
      sprintf("%.1f (%.1f) ms", ms / n, max), "600 ms"
    printf "%-44s %16s %16s\n", "PresentPicture on a pty, mean (max) of " pn, \
      sprintf("%.1f (%.1f) ms", pms / pn, pmax), "2040 ms"
    printf "%-44s %16s %16s\n", "intro to the highlighted ChoiceBox, pty", \
      sprintf("%.1f ms", intro), "13502 ms"
    printf "%-44s %16s %16s\n", "OpenBox bytes sent / changed-cell bytes", \
      sprintf("%.2fx", sent / cells), "goal 1.30x"
    printf "  %d bytes sent per OpenBox: text %d, cursor moves %d, colours %d, other %d\n", \
      sent / n, text / n, moves / n, colours / n, (sent - text - moves - colours) / n
    printf "  %d bytes of changed cells in %d runs; reference (cells + 3 bytes a run) %d: %.2fx of it\n", \
      cells / n, runs / n, (cells + 3 * runs) / n, sent / (cells + 3 * runs)
    printf "%-44s %16s %16s\n", "PresentPicture bytes sent / changed cells", \
      sprintf("%.2fx", psent / pcells), sprintf("ref %.2fx", psent / (pcells + 3 * pruns))
  }' <<<"$reveal"
echo "================================================================================="
