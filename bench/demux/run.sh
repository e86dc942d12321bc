#!/usr/bin/env bash
# Demuxes a 10-minute 1080p item through the "mova" container and through FFmpeg's
# MP4 demuxer, side by side, and prints the figures and their ratio.
#   bench/demux/run.sh [BUILD_DIR] [ROUNDS]
# The media is made on first use and kept in $QUORVEL_BENCH_CACHE (default
# /tmp/quorvel-bench): one minute is encoded, then repeated ten times without
# re-encoding, which takes well under a minute. A 180p item with the same packet
# count shows the demuxers' own work, which the 1080p item's copying hides.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
rounds=${2:-5}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cache=${QUORVEL_BENCH_CACHE:-/tmp/quorvel-bench}
mkdir -p "$cache"

cmake --build "$build" --target bench_demux quorvel-pack >/dev/null

id=0123456789abcdef01234567
# make NAME SIZE ENCODER-OPTIONS...: a 10-minute item NAME.mp4 and NAME.mova, kept in the cache
make() {
  local name=$1 size=$2
  shift 2
  local one="$cache/$name-one-minute.mp4" ten="$cache/$name.mp4" mova="$cache/$name.mova"
  if [ ! -s "$ten" ]; then
    echo "making $ten ..." >&2
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=$size:rate=25:duration=60" \
      -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" -map 0:v -map 1:a \
      -c:v libx264 "$@" -pix_fmt yuv420p -g 50 -c:a aac -b:a 128k -ac 2 -ar 48000 -shortest "$one"
    ffmpeg -v error -y -stream_loop 9 -i "$one" -c copy -movflags +faststart "$ten"
    rm -f "$one" "$mova"
  fi
  if [ ! -s "$mova" ]; then
    "$build/tools/pack/quorvel-pack" make "$ten" "$mova" --id "$id" >/dev/null
  fi
}
make ten-minutes-1080p 1920x1080 -preset ultrafast -crf 30
# The same packet count with small packets: the demuxers' own work rather than copying.
make ten-minutes-180p 320x180 -preset veryfast -crf 30

for name in ten-minutes-1080p ten-minutes-180p; do
  echo "== $name"
  ls -l "$cache/$name.mp4" "$cache/$name.mova" | awk '{print $5, $9}'
  "$build/bench/demux/bench_demux" "$cache/$name.mova" "$cache/$name.mp4" "$rounds"
  echo "for reference, ffmpeg -benchmark copying the MP4's packets to null:"
  ffmpeg -hide_banner -benchmark -threads 1 -i "$cache/$name.mp4" -map 0 -c copy -f null - 2>&1 | grep -E "bench:" || true
done
