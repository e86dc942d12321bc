# Sourced by the benchmark scripts: when no sound server answers, starts a private
# PulseAudio with a null sink (and a steady stream that keeps it in real time; an idle
# one renders ahead) under $work/run, stopped again when the script exits.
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
