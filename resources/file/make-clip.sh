#!/bin/sh
# Makes aud.pcm, the audio clip built into the program: the name "Quorvel" spoken
# by espeak-ng, as exactly 5 seconds (40,000 samples, 80,000 bytes) of signed
# 16-bit little-endian mono PCM at 8,000 Hz. Needs espeak-ng and sox.
# The committed aud.pcm is what the build uses; run this only to change it.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
espeak-ng -v en-us -s 140 -a 180 -w "$tmp/speech.wav" "Quorvel. Your course player. Quorvel."
# resample, normalise to -3 dB, then pad with silence and cut to exactly 40,000 samples
sox "$tmp/speech.wav" -r 8000 -c 1 -b 16 -e signed-integer "$tmp/pad.wav" norm -3 pad 0.1 5
sox "$tmp/pad.wav" "$tmp/8k.wav" trim 0 40000s
sox "$tmp/8k.wav" -t raw -r 8000 -c 1 -b 16 -e signed-integer -L aud.pcm
size=$(wc -c < aud.pcm)
[ "$size" -eq 80000 ] || { echo "make-clip: aud.pcm is $size bytes, not 80000" >&2; exit 1; }
