#!/usr/bin/env bash
# Demuxes a 10-minute 1080p item through the "mova" container and through FFmpeg's
# MP4 demuxer, side by side, and prints the figures and their ratio.
#   bench/demux/run.sh [BUILD_DIR] [ROUNDS]
# The media is made on first use and kept in $QUORVEL_BENCH_CACHE (default
# /tmp/quorvel-bench): one minute is encoded, then repeated ten times without
# re-encoding, which takes well under a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
rounds=${2:-5}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cache=${QUORVEL_BENCH_CACHE:-/tmp/quorvel-bench}
mkdir -p "$cache"

cmake --build "$build" --target bench_demux quorvel-pack >/dev/null

one="$cache/one-minute-1080p.mp4"
ten="$cache/ten-minutes-1080p.mp4"
mova="$cache/ten-minutes-1080p.mova"
id=0123456789abcdef01234567
if [ ! -s "$ten" ]; then
  echo "making $ten ..." >&2
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25:duration=60" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" -map 0:v -map 1:a \
    -c:v libx264 -preset ultrafast -crf 30 -pix_fmt yuv420p -g 50 -c:a aac -b:a 128k -ac 2 -ar 48000 \
    -shortest "$one"
  ffmpeg -v error -y -stream_loop 9 -i "$one" -c copy -movflags +faststart "$ten"
  rm -f "$mova"
fi
if [ ! -s "$mova" ]; then
  "$build/tools/pack/quorvel-pack" make "$ten" "$mova" --id "$id" >/dev/null
fi
ls -l "$ten" "$mova" | awk '{print $5, $9}'
"$build/bench/demux/bench_demux" "$mova" "$ten" "$rounds"
echo "for reference, ffmpeg -benchmark copying the MP4's packets to null:"
ffmpeg -hide_banner -benchmark -threads 1 -i "$ten" -map 0 -c copy -f null - 2>&1 | grep -E "bench:" || true
