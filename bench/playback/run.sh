#!/usr/bin/env bash
# Playback benchmark: the same 30 s 1080p30 clip played side by side, in one run,
#   1. the practical floor: ffmpeg -benchmark -threads 1 with the same filter chain, no player;
#   2. quorvel-engine play at 1x to a 1280x720 raster surface in a window (Xvfb, null sink);
#   3. mpv (Debian) with its software output at 1280x720, if installed;
# and prints CPU per second of playback (the X server's CPU counted for both players),
# the ratios, dropped frames, time to first frame, seek latencies and peak memory.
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

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if ! pactl info >/dev/null 2>&1; then
  export XDG_RUNTIME_DIR=$work/run; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=nullsink rate=48000 channels=2" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  pacat --playback --raw --format=s16le --rate=48000 --channels=2 --latency-msec=20 /dev/zero >/dev/null 2>&1 &
  pids+=($!)
fi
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

# 1. the floor
floor=$(cpu_of ffmpeg -benchmark -threads 1 -i "$work/clip.mp4" \
  -vf scale=1280:720:flags=bicubic,format=bgra -af atempo=1,volume=1,aformat=s16 -f null -)

# 2. the engine, to a window, to the end of the media
x0=$(xcpu)
"$engine" play --folder "$work" --id "$id" --size "$size" --surface 1280x720 --window >"$work/play.jsonl"
x1=$(xcpu)
summary=$(grep '"summary"' "$work/play.jsonl")
ours=$(python3 -c "import json,sys; s=json.loads(sys.argv[1]); print(s['cpu_s'] + $x1 - $x0)" "$summary")

# 3. seeks and time to first frame without a window
"$engine" play --folder "$work" --id "$id" --size "$size" --surface 1280x720 \
  --seek 20:0@2 --seek 10:1@4 --seek 25:16@6 --seconds 8 >"$work/seek.jsonl"
seeksum=$(grep '"summary"' "$work/seek.jsonl")

# 4. mpv, same clip and window size
mpv_cpu=""
if command -v mpv >/dev/null; then
  x0=$(xcpu)
  m=$(cpu_of mpv --no-config --hwdec=no --vo=x11 --ao=pulse --geometry=1280x720 --autofit=1280x720 \
      --really-quiet "$work/clip.mp4")
  x1=$(xcpu)
  mpv_cpu=$(python3 -c "print($m + $x1 - $x0)")
fi

python3 - "$summary" "$seeksum" "$floor" "$ours" "$mpv_cpu" "$seconds" <<'PY'
import json, sys
s = json.loads(sys.argv[1]); k = json.loads(sys.argv[2])
floor, ours, secs = float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[6])
mpv = float(sys.argv[5]) if sys.argv[5] else None
decoded = max(s["decoded"], 1)
drop = s["dropped"] / decoded
print(f"clip: 30 s 1080p30 H.264 + AAC; surface 1280x720")
print(f"floor (ffmpeg -threads 1, same chain): {floor/secs:.3f} CPU s per s")
print(f"quorvel (player + X server):           {ours/secs:.3f} CPU s per s   ratio to floor {ours/floor:.2f} (goal <= 1.15)")
if mpv is not None:
    print(f"mpv --vo=x11 (player + X server):      {mpv/secs:.3f} CPU s per s   quorvel / mpv {ours/mpv:.2f} (goal < 1)")
else:
    print("mpv: not installed, no comparison")
print(f"frames decoded {s['decoded']:.0f}, shown {s['shown']:.0f}, dropped {s['dropped']:.0f} ({100*drop:.2f} %; > 0.5 % fails)")
print(f"time to first frame {s['first_frame_ms']:.0f} ms (goal < 150); seeks {k['seek_ms']} ms (goal < 150)")
print(f"peak memory {s['peak_rss_mb']:.0f} MB (goal < 200)")
PY
