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

. "$(dirname "$0")/../null-sink.sh"
QT_QPA_PLATFORM=offscreen "$build/bench/window/bench_window" "$work" "$@"
