#!/usr/bin/env bash
# The speaker's real audio path without a sound card: the default ALSA device
# becomes a file plugin (over a null device) that pipes the samples into
# wav_reader, which takes them no faster than real time and writes a WAV;
# tone_capture plays tones through terminal::Speaker and checks the recording.
# Then the audio set-up is broken in each way that has upset the audio
# library (it aborted, crashed, blocked, ate memory or printed): the same
# tones must cost nothing (tone_capture --silent), the process exit 0, stay
# quiet on standard error and end on time.
#
# Usage: audio_capture_test.sh WAV_READER TONE_CAPTURE
set -euo pipefail

reader=$1
capture=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Eight 32-bit channels make each frame 32 bytes, so the (shrunken) pipe
# holds only a few milliseconds and paces the stream finely; plug converts
# the speaker's mono float stream to that.
cat > "$work/alsa.conf" <<CONF
pcm.!default {
  type plug
  slave {
    pcm {
      type file
      slave.pcm { type null }
      file "|exec '$reader' '$work/recording.wav'"
      format raw
    }
    format S32_LE
    channels 8
    rate 48000
  }
}
CONF

# The checks keep time to a millisecond or two; on a machine whose cores are
# all busy the scheduler alone may take longer to wake a sleeper. Where it is
# allowed, the runs get a real-time priority: the recording with the speaker
# process and the reader, which inherit it (their work is small and bounded);
# the broken set-ups only for the caller, whose schedule is timed (the
# speaker process, whose library may spin, forks at the normal priority).
realtime=()
recording_realtime=()
if chrt -f 10 true 2>/dev/null; then
  recording_realtime=(chrt -f 10)
  realtime=(chrt -R -f 10)
fi

status=0
ALSA_CONFIG_PATH="$work/alsa.conf" "${recording_realtime[@]}" "$capture" "$work/recording.wav" \
  2> "$work/stderr" || status=$?
if [ -s "$work/stderr" ]; then
  echo "FAIL: the speaker wrote to standard error:"
  cat "$work/stderr"
  status=1
fi

# A configuration that is garbage from its first byte; a FIFO that nobody
# writes; JACK server names that overran the library's buffers.
printf 'pcm.!default {{{ type \x01\x02 ]]] @hooks [ = ;\n"unterminated\n}}}' > "$work/garbage.conf"
for ((i = 0; i < 200; i++)); do printf '%s{ = ] } @func "x' "$i"; done >> "$work/garbage.conf"
mkfifo "$work/fifo"
long_name() { printf 'j%.0s' $(seq "$1"); }
broken=(
  "ALSA_CONFIG_PATH=/nonexistent"
  "ALSA_CONFIG_PATH=/dev/null"
  "ALSA_CONFIG_PATH=$work"
  "ALSA_CONFIG_PATH=/dev/zero"
  "ALSA_CONFIG_PATH=$work/fifo"
  "ALSA_CONFIG_PATH=$work/garbage.conf"
  "JACK_DEFAULT_SERVER=$(long_name 300)"
  "JACK_DEFAULT_SERVER=$(long_name 5000)"
)
# Side by side: each run is timed on its own, and nothing else runs then.
broken_run() {  # <index>
  local start code=0
  start=$(date +%s%N)
  env "${broken[$1]}" timeout 10 "${realtime[@]}" "$capture" --silent >"$work/out.$1" \
    2>"$work/err.$1" || code=$?
  echo "$code $((($(date +%s%N) - start) / 1000000))" >"$work/end.$1"
}
for i in "${!broken[@]}"; do broken_run "$i" & done
wait
for i in "${!broken[@]}"; do
  setting=${broken[$i]}
  read -r code elapsed_ms <"$work/end.$i"
  echo "== ${setting:0:60}"
  cat "$work/out.$i"
  echo "  exit $code after $elapsed_ms ms"
  if [ "$code" -ne 0 ]; then
    echo "FAIL: exit status $code"
    status=1
  fi
  # The tones take 1100 ms, and the program's end is checked inside the run
  # (destruction within 100 ms). The run then waits for the speaker process,
  # which lets an opening that never ends run to its 2 s bound from the
  # start (/dev/zero, the FIFO): about 2050 ms in all; the rest is margin.
  if [ "$elapsed_ms" -gt 3000 ]; then
    echo "FAIL: took $elapsed_ms ms"
    status=1
  fi
  if [ -s "$work/err.$i" ]; then
    echo "FAIL: standard error:"
    head -c 600 "$work/err.$i"
    status=1
  fi
done
exit $status
