#!/usr/bin/env bash
# Click-to-first-frame benchmark of the main window (see bench_window.cpp).
#   bench/window/run.sh BUILD_DIR [WORK_DIR] [-- bench_window options]
# Starts a PulseAudio null sink of its own when none is reachable; stops it by PID.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [WORK_DIR] [-- OPTIONS]}" && pwd)
shift
work=$build/bench-window
if (($#)) && [ "$1" != "--" ]; then work=$1; shift; fi
if (($#)) && [ "$1" = "--" ]; then shift; fi
mkdir -p "$work"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT
if ! pactl info >/dev/null 2>&1; then
  export XDG_RUNTIME_DIR=$work/run; mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  pulseaudio --daemonize=no --exit-idle-time=-1 -n --load="module-native-protocol-unix" \
    --load="module-null-sink sink_name=nullsink rate=48000 channels=2" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  # a steady stream keeps the null sink in real time (an idle one renders ahead)
  pacat --playback --raw --format=s16le --rate=48000 --channels=2 --latency-msec=20 /dev/zero >/dev/null 2>&1 &
  pids+=($!)
fi
QT_QPA_PLATFORM=offscreen "$build/bench/window/bench_window" "$work" "$@"
