#!/usr/bin/env bash
# Folder import against ffmpeg, side by side, printing the figures and ratios:
#  1. a folder of ten H.264/AAC lectures of five minutes imported (every packet
#     copied into the course's media files) against `ffmpeg -c copy` of the same files;
#  2. a five-minute VP9/Opus lecture imported (encoded to H.264/AAC) against ffmpeg
#     encoding it with the same encoder settings (libx264 veryfast, CRF 23, no
#     B-frames, AAC 128 kbit/s), both command lines printed, wall and CPU seconds side
#     by side in each of QUORVEL_BENCH_ROUNDS rounds (default 3) and their median.
#   bench/import/run.sh [BUILD_DIR] [SECONDS]
# SECONDS (default 300) is each lecture's length; QUORVEL_BENCH_SKIP_COPY=1 leaves out part 1. The media is made on first use and
# kept in $QUORVEL_BENCH_CACHE (default /tmp/quorvel-bench). The import runs in a
# library of its own (its own XDG_DATA_HOME) and everything it writes is removed.
# Speed ratios are ffmpeg's time divided by the import's: above 1 the import is faster.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-build}
seconds=${2:-300}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cache=${QUORVEL_BENCH_CACHE:-/tmp/quorvel-bench}
mkdir -p "$cache"
cmake --build "$build" --target quorvel-library >/dev/null
tool="$build/tools/library/quorvel-library"

lectures="$cache/import-h264-$seconds"
if [ -z "${QUORVEL_BENCH_SKIP_COPY:-}" ] && [ ! -s "$lectures/10 Lecture.mp4" ]; then
  echo "making ten H.264/AAC lectures of $seconds s in $lectures ..." >&2
  mkdir -p "$lectures"
  one="$cache/import-one-minute.mp4"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=60" \
    -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" -map 0:v -map 1:a \
    -c:v libx264 -preset ultrafast -crf 28 -pix_fmt yuv420p -g 50 -c:a aac -b:a 128k -ac 2 -ar 48000 \
    -shortest "$one"
  loops=$(( (seconds + 59) / 60 - 1 ))
  ffmpeg -v error -y -stream_loop "$loops" -i "$one" -t "$seconds" -c copy -movflags +faststart \
    "$lectures/01 Lecture.mp4"
  for n in 2 3 4 5 6 7 8 9 10; do
    cp "$lectures/01 Lecture.mp4" "$lectures/$(printf '%02d' "$n") Lecture.mp4"
  done
  rm -f "$one"
fi
vp9="$cache/import-vp9-$seconds"
if [ ! -s "$vp9/Lecture.mkv" ]; then
  echo "making a VP9/Opus lecture of $seconds s in $vp9 ..." >&2
  mkdir -p "$vp9"
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=854x480:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=$seconds" -map 0:v -map 1:a \
    -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 600k -g 125 -c:a libopus -b:a 96k "$vp9/Lecture.mkv"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-bench-import.XXXXXX")
trap 'rm -rf "$work"' EXIT
now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
import() { # FOLDER STORAGE: imports into a fresh library, prints the seconds taken
  rm -rf "$work/home" "$2"
  local t0 t1
  t0=$(now)
  XDG_DATA_HOME="$work/home" "$tool" import "$1" --storage "$2" >"$work/import.log"
  t1=$(now)
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}

if [ -z "${QUORVEL_BENCH_SKIP_COPY:-}" ]; then
  echo "== ten H.264/AAC lectures of $seconds s: import (copy) against ffmpeg -c copy"
  du -sh "$lectures" | awk '{print "source:", $1}'
  sync
  t_import=$(import "$lectures" "$work/course")
  tail -1 "$work/import.log"
  du -sh "$work/course" | awk '{print "course:", $1}'
  rm -rf "$work/course"
  mkdir -p "$work/copies"
  t0=$(now)
  for f in "$lectures"/*.mp4; do
    ffmpeg -v error -y -i "$f" -map 0 -c copy "$work/copies/$(basename "$f")"
  done
  t1=$(now)
  t_copy=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
  rm -rf "$work/copies"
  echo "import: $t_import s, ffmpeg -c copy: $t_copy s, speed ratio (ffmpeg / import): $(ratio "$t_copy" "$t_import")"
fi

echo "== a VP9/Opus lecture of $seconds s: import (encode) against ffmpeg with the same encoder settings"
# Both run in each round, in turns (the machine may be shared: a ratio within a round
# means more than a time); wall and CPU seconds (user + system, with every thread)
# side by side, and the median of the rounds' ratios.
rounds=${QUORVEL_BENCH_ROUNDS:-3}
ffmpeg_args=(-v error -y -i "$vp9/Lecture.mkv" -map 0:v -map 0:a -c:v libx264 -preset veryfast -crf 23 -bf 0
  -g 50 -pix_fmt yuv420p -c:a aac -b:a 128k "$work/encoded.mp4")
echo "import: XDG_DATA_HOME=$work/home $tool import $vp9 --storage $work/course"
echo "        (libx264 preset veryfast, CRF 23, no B-frames, keyframe every 2 s, threads auto;" \
  "AAC 128 kbit/s; decoders threads auto)"
echo "ffmpeg: ffmpeg ${ffmpeg_args[*]}"
timed() { # COMMAND...: runs it, prints "wall cpu" in seconds
  local TIMEFORMAT='%R %U %S' t
  t=$( { time "$@" >/dev/null 2>&1; } 2>&1 )
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$t"
}
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
wall_ratios=() cpu_ratios=()
for ((r = 1; r <= rounds; r++)); do
  rm -rf "$work/home" "$work/course" "$work/encoded.mp4"
  if ((r % 2)); then
    read -r iw ic < <(timed env XDG_DATA_HOME="$work/home" "$tool" import "$vp9" --storage "$work/course")
    read -r fw fc < <(timed ffmpeg "${ffmpeg_args[@]}")
  else
    read -r fw fc < <(timed ffmpeg "${ffmpeg_args[@]}")
    read -r iw ic < <(timed env XDG_DATA_HOME="$work/home" "$tool" import "$vp9" --storage "$work/course")
  fi
  [ -s "$work/encoded.mp4" ] && ls "$work/course"/*.mova >/dev/null
  wr=$(ratio "$fw" "$iw") cr=$(ratio "$fc" "$ic")
  wall_ratios+=("$wr") cpu_ratios+=("$cr")
  echo "round $r: import wall $iw s, cpu $ic s; ffmpeg wall $fw s, cpu $fc s; speed ratio (ffmpeg / import): wall $wr, cpu $cr"
done
rm -rf "$work/course" "$work/encoded.mp4"
echo "median of $rounds rounds, speed ratio (ffmpeg / import): wall $(printf '%s\n' "${wall_ratios[@]}" | median)," \
  "cpu $(printf '%s\n' "${cpu_ratios[@]}" | median)"
