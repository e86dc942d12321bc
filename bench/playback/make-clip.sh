#!/usr/bin/env bash
# Makes the benchmark clip: 30 s of 1080p30 H.264 + AAC (clip.mp4) and the same
# packed as a course media file (5eed00000000000000b0b0b0.mova) in DIR.
#   bench/playback/make-clip.sh DIR PACK   (PACK = path of quorvel-pack)
set -euo pipefail
dir=$1
pack=$2
id=5eed00000000000000b0b0b0
mkdir -p "$dir"
if [ ! -s "$dir/clip.mp4" ]; then
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=30" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=30" -map 0:v -map 1:a \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60 -c:a aac -b:a 128k -ac 2 -ar 48000 \
    -movflags +faststart -shortest "$dir/clip.mp4"
fi
if [ ! -s "$dir/$id.mova" ]; then
  "$pack" make "$dir/clip.mp4" "$dir/$id.mova" --id "$id" >/dev/null
fi
echo "$id"
