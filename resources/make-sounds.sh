#!/usr/bin/env bash
# Synthesises the start and finish cues: about 2 s each, mono 22,050 Hz 16-bit PCM, with
# silence at the end because the player cuts the last moments of a clip. The WAVs are committed;
# run this only to change them (needs sox).
set -euo pipefail
cd "$(dirname "$0")/sounds"
fmt=(-r 22050 -c 1 -b 16 -e signed-integer)
note() { # frequency, length
  sox -V1 -n "${fmt[@]}" -t wav - synth "$2" sine "$1" sine "$(awk "BEGIN { print $1 * 2 }")" \
    remix 1,2 fade q 0.01 "$2" 0.25 vol 0.35
}
# Start: a rising three-note chime. Finish: the same falling, ending lower.
sox <(note 523.25 0.45) <(note 659.25 0.45) <(note 783.99 0.9) "${fmt[@]}" start.wav pad 0 0.3
sox <(note 783.99 0.45) <(note 659.25 0.45) <(note 392.00 0.8) "${fmt[@]}" finish.wav pad 0 0.3
