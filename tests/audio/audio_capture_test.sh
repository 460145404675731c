#!/usr/bin/env bash
# The speaker's real audio path without a sound card: the default ALSA device
# becomes a file plugin (over a null device) that pipes the samples into
# wav_reader, which takes them no faster than real time and writes a WAV;
# tone_capture plays tones through screen::Speaker and checks the recording.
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

status=0
ALSA_CONFIG_PATH="$work/alsa.conf" "$capture" "$work/recording.wav" 2> "$work/stderr" || status=$?
if [ -s "$work/stderr" ]; then
  echo "FAIL: the speaker wrote to standard error:"
  cat "$work/stderr"
  status=1
fi
exit $status
