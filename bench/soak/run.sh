#!/usr/bin/env bash
# Crash soak of the whole program (see soak.py).
#   bench/soak/run.sh BUILD_DIR [WORK_DIR] [-- soak.py options: --seed N --runs N --phases a,b]
# Uses fixed loopback ports (the demo's): run it in a private network namespace,
#   unshare -n bash -c 'ip link set lo up; bench/soak/run.sh build'
# Starts what the program needs around it, each stopped by PID on the way out: an
# Xvfb display, a PulseAudio null sink when no sound server answers, a private session
# bus (the media-player service) and the accessibility bus with its registry.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:?usage: run.sh BUILD_DIR [WORK_DIR] [-- OPTIONS]}" && pwd)
shift
work=$build/bench-soak
if (($#)) && [ "$1" != "--" ]; then work=$1; shift; fi
if (($#)) && [ "$1" = "--" ]; then shift; fi
mkdir -p "$work/run"
chmod 700 "$work/run"

. "$root/bench/null-sink.sh"
bus_pid="" launcher_pid="" registry_pid="" xvfb_pid=""
stop_all() {
  [ -n "$registry_pid" ] && kill "$registry_pid" 2>/dev/null || true
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  cleanup
}
trap stop_all EXIT
trap 'exit 130' INT TERM

# A display of its own: the first free number from 90 on.
for n in $(seq 90 140); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || { display=:$n; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display

bus=$(XDG_RUNTIME_DIR="$work/run" dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")

for launcher in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$launcher" ] && break
done
XDG_RUNTIME_DIR="$work/run" "$launcher" --launch-immediately >"$work/a11y-bus.log" 2>&1 &
launcher_pid=$!
a11y=""
for _ in $(seq 100); do
  a11y=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') && [ -n "$a11y" ] && break
  sleep 0.1
done
for _ in $(seq 100); do
  dbus-send --bus="$a11y" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 && break
  sleep 0.1
done
registry_pid=$(dbus-send --bus="$a11y" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}' || true)

/usr/bin/python3 "$here/soak.py" --build "$build" --work "$work" "$@"
