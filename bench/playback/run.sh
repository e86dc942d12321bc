#!/usr/bin/env bash
# Playback benchmark: the same 30 s 1080p30 clip played side by side, in one run,
#   1. the practical floor: ffmpeg -benchmark -threads 1 with the same filter chain, no player;
#   2. quorvel-engine play at 1x to a 1280x720 raster surface in a window (Xvfb, null sink);
#   3. mpv (Debian) with its software output at 1280x720, if installed;
# and prints CPU per second of playback (the X server's CPU counted for both players),
# the ratios, dropped frames, time to first frame, seek latencies and peak memory.
# QUORVEL_BENCH_ROUNDS (3) sets how many rounds are played; each round runs all three.
#   bench/playback/run.sh BUILD_DIR [WORK_DIR]
# Starts a PulseAudio null sink and Xvfb of its own when none is reachable; stops them by PID.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-$build/bench-playback}
here=$(cd "$(dirname "$0")" && pwd)
engine=$build/tools/engine/quorvel-engine
pack=$build/tools/pack/quorvel-pack
id=$("$here/make-clip.sh" "$work" "$pack")
size=$(( $(stat -c %s "$work/$id.mova") - 184 ))
seconds=30

. "$(dirname "$0")/../null-sink.sh"
# A private X server, so that its CPU time is ours alone.
for n in $(seq 141 199); do [ -e "/tmp/.X$n-lock" ] || { disp=":$n"; break; }; done
Xvfb "$disp" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
pids+=($xpid)
for _ in $(seq 100); do xdpyinfo -display "$disp" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$disp

xcpu() { awk '{print ($14 + $15) / 100}' "/proc/$xpid/stat"; }
cpu_of() { # command... -> prints "user+sys" seconds of the command and its children
  local t; t=$(mktemp)
  /usr/bin/time -f "%U %S" -o "$t" "$@" >/dev/null 2>&1 || true
  awk '{print $1 + $2}' "$t"; rm -f "$t"
}

# Each round plays the three side by side; the machine's load changes from minute to
# minute, so the ratios are taken within a round and the median over the rounds is shown.
rounds=${QUORVEL_BENCH_ROUNDS:-3}
results=()
for ((r = 1; r <= rounds; r++)); do
  # 1. the floor
  floor=$(cpu_of ffmpeg -benchmark -threads 1 -i "$work/clip.mp4" \
    -vf scale=1280:720:flags=bicubic,format=bgra -af atempo=1,volume=1,aformat=s16 -f null -)

  # 2. the engine, to a window, to the end of the media
  x0=$(xcpu)
  "$engine" play --folder "$work" --id "$id" --size "$size" --surface 1280x720 --window >"$work/play.jsonl"
  x1=$(xcpu)
  summary=$(grep '"summary"' "$work/play.jsonl")
  ours=$(python3 -c "import json,sys; s=json.loads(sys.argv[1]); print(s['cpu_s'] + $x1 - $x0)" "$summary")

  # 3. mpv, same clip and window size
  mpv_cpu=""
  if command -v mpv >/dev/null; then
    x0=$(xcpu)
    m=$(cpu_of mpv --no-config --hwdec=no --vo=x11 --ao=pulse --geometry=1280x720 --autofit=1280x720 \
        --really-quiet "$work/clip.mp4")
    x1=$(xcpu)
    mpv_cpu=$(python3 -c "print($m + $x1 - $x0)")
  fi
  results+=("$floor|$ours|${mpv_cpu}|$summary")
done

# 4. seeks without a window
"$engine" play --folder "$work" --id "$id" --size "$size" --surface 1280x720 \
  --seek 20:0@2 --seek 10:1@4 --seek 25:16@6 --seconds 8 >"$work/seek.jsonl"
seeksum=$(grep '"summary"' "$work/seek.jsonl")

python3 - "$seeksum" "$seconds" "${results[@]}" <<'PY'
import json, statistics, sys
k = json.loads(sys.argv[1]); secs = float(sys.argv[2])
rounds = []
for r in sys.argv[3:]:
    floor, ours, mpv, summary = r.split("|", 3)
    rounds.append((float(floor), float(ours), float(mpv) if mpv else None, json.loads(summary)))
def span(values, fmt):
    return f"{fmt.format(statistics.median(values))} (range {fmt.format(min(values))}-{fmt.format(max(values))})"
print(f"clip: 30 s 1080p30 H.264 + AAC; surface 1280x720; {len(rounds)} rounds, median and range")
print(f"floor (ffmpeg -threads 1, same chain): {span([f / secs for f, *_ in rounds], '{:.3f}')} CPU s per s")
print(f"quorvel (player + X server):           {span([o / secs for _, o, *_ in rounds], '{:.3f}')} CPU s per s")
print(f"  ratio to floor:                      {span([o / f for f, o, *_ in rounds], '{:.2f}')} (goal <= 1.15)")
if all(m is not None for _, _, m, _ in rounds):
    print(f"mpv --vo=x11 (player + X server):      {span([m / secs for _, _, m, _ in rounds], '{:.3f}')} CPU s per s")
    print(f"  quorvel / mpv:                       {span([o / m for _, o, m, _ in rounds], '{:.2f}')} (goal < 1)")
else:
    print("mpv: not installed, no comparison")
for i, (_, _, _, s) in enumerate(rounds, 1):
    decoded = max(s["decoded"], 1)
    print(f"round {i}: frames decoded {s['decoded']:.0f}, shown {s['shown']:.0f}, dropped {s['dropped']:.0f} "
          f"({100 * s['dropped'] / decoded:.2f} %; > 0.5 % fails); first frame {s['first_frame_ms']:.0f} ms; "
          f"peak memory {s['peak_rss_mb']:.0f} MB")
print(f"time to first frame: {span([s['first_frame_ms'] for *_, s in rounds], '{:.0f}')} ms (goal < 150)")
print(f"seeks {k['seek_ms']} ms (goal < 150); peak memory {max(s['peak_rss_mb'] for *_, s in rounds):.0f} MB (goal < 200)")
PY
