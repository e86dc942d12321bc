#!/usr/bin/env bash
# The demo course played by the real program, driven only from outside.
#   run-e2e.sh QUORVEL QUORVEL-LIBRARY QUORVEL-PACK DEMO-DIR OUT-DIR [SERVICE-HOST]
# On the X display in DISPLAY (scripts/test starts Xvfb) and the PulseAudio server of
# XDG_RUNTIME_DIR (its null sink), this starts a private session bus, a library of its
# own with the demo course in it, the stand-in course service and download hosts, the
# accessibility bus with its registry (up before the program, as on a desktop), and
# the program with its accessibility bridge on; drive.py then answers the language
# question in Farsi, switches to English on the settings page and follows the
# program's restart to the new instance, opens the course and its first lesson with
# the keyboard alone, watches it play through the media-player service, takes a
# picture, passes the exam, plays the lesson behind it to its end (its row, its segment's
# count and the course's share rise), presses Exit and reads the resume row. The program
# is then started again on the same library: the progress it showed is still there and
# the course opens with its last lesson current; a folder of lectures made here with
# ffmpeg is added through "Add Folder as Course" and its folder dialog, and the lesson
# encoded from its .mkv plays; nothing of that course reaches the stand-in.
# The demo package is made once into DEMO-DIR (as scripts/run does) and reused.
# OUT-DIR receives the pictures (lesson.png, exam.png), the programs' output and the
# request log.
# Exit status: 0 passed, 77 skipped (a tool or package is missing), anything else failed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

. "$root/scripts/demo-env.sh"
program=$1 library=$2 pack=$3 demo=$4 out=$5 service=${6:-$demo_service}

skip() { echo "e2e: SKIPPED: $*" >&2; exit 77; }
fail() { echo "e2e: FAILED: $*" >&2; exit 1; }
for tool in "$program" "$library" "$pack"; do
  [ -x "$tool" ] || skip "$tool is not built (build quorvel, quorvel-library and quorvel-pack)"
done
[ -n "${DISPLAY:-}" ] || skip "no X display in DISPLAY (run it through scripts/test)"
for cmd in dbus-daemon dbus-send import xdotool ffmpeg; do
  command -v "$cmd" >/dev/null || skip "$cmd is missing (scripts/setup installs it)"
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && { launcher=$candidate; break; }
done
[ -n "$launcher" ] || skip "at-spi-bus-launcher is missing (scripts/setup installs at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi, gi' 2>/dev/null || skip "python3-pyatspi is missing (scripts/setup installs it)"
pactl info >/dev/null 2>&1 || fail "no PulseAudio server (run it through scripts/test)"

rm -rf "$out"
mkdir -p "$out"
# The whole run ends within the test's time limit (tests/e2e/CMakeLists.txt): each run
# of drive.py is given what is left of 165 s (stretched for the sanitizer builds), so
# that one that hangs is reported here, with the program's output, before CTest stops
# the script.
limit=$((165 * ${QUORVEL_E2E_WAIT_SCALE:-1}))
left() { echo $((limit - SECONDS > 10 ? limit - SECONDS : 10)); }
work=$(mktemp -d "${QUORVEL_TEST_TMP:-/tmp}/e2e.XXXXXX")

# Everything started from here on is stopped by PID on the way out.
bus_pid="" launcher_pid="" registry_pid=""
cleanup() {
  status=$?
  # The instance that the first one started by its restart is not a child of this
  # script: drive.py wrote its PID down.
  if [ -s "$out/restarted.pid" ]; then
    kill "$(cat "$out/restarted.pid")" 2>/dev/null || true
  fi
  demo_stop
  # The registry ends with the accessibility bus, and that bus with its launcher;
  # both are stopped by their PIDs all the same.
  [ -n "$registry_pid" ] && kill "$registry_pid" 2>/dev/null || true
  [ -n "$launcher_pid" ] && { kill "$launcher_pid" 2>/dev/null; wait "$launcher_pid" 2>/dev/null; } || true
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A library of its own: the program and the tool both use it.
demo_folders "$work"
export HOME="$work/home"
mkdir -p "$HOME" "$work/run"
chmod 700 "$work/run"

# A private session bus: the media-player service and the accessibility bus live on it.
# The services it starts on demand inherit its environment; the accessibility bus puts
# its socket into their XDG_RUNTIME_DIR (else into ~/.cache), which must be ours alone.
bus=$(XDG_RUNTIME_DIR="$work/run" dbus-daemon --session --fork --print-address=1 --print-pid=1)
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")
[ -n "$bus_pid" ] || fail "the session bus did not start"

# The demo package, made once for the hosts' port and kept beside the build.
demo_make "$library" "$pack" "$demo" >"$out/demo.log" 2>&1 ||
  { cat "$out/demo.log" >&2; fail "the demo package could not be made"; }
"$library" add "$demo" >"$out/add.log" 2>&1 || { cat "$out/add.log" >&2; fail "the demo course was refused"; }
cat "$out/add.log"
# A folder of lectures for "Add Folder as Course": a lesson in H.264/AAC (copied as it
# is), one in VP9/Opus in a .mkv (encoded) in a numbered subfolder, and notes.
lectures="$work/lectures/Python Basics"
mkdir -p "$lectures/1 Loops"
printf '# Notes\n\nWhat the lessons of this folder show.\n' >"$lectures/02 Notes.md"
{
  ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=640x360:rate=25:duration=4" \
    -f lavfi -i "sine=frequency=330:sample_rate=48000:duration=4" -map 0:v -map 1:a \
    -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2 -shortest "$lectures/01 Welcome.mp4" &&
    ffmpeg -nostdin -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=4" \
      -f lavfi -i "sine=frequency=550:sample_rate=48000:duration=4" -map 0:v -map 1:a \
      -c:v libvpx-vp9 -deadline realtime -cpu-used 8 -b:v 1M -pix_fmt yuv420p -c:a libopus -b:a 64k \
      -shortest "$lectures/1 Loops/01 While loops.mkv"
} >"$out/lectures.log" 2>&1 || { cat "$out/lectures.log" >&2; fail "the folder of lectures could not be made"; }
# Night download the whole day, so that a lesson put on the download list is fetched at once.
/usr/bin/python3 - "$XDG_DATA_HOME/Quorvel/kv5.db" <<'PY' || fail "the night window could not be stored"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany("REPLACE INTO configs (key, val) VALUES (?, ?)", [("dlfrom", b"0"), ("dltill", b"24")])
db.commit()
PY

# The stand-in with an authority of its own, trusted by the program through SSL_CERT_FILE.
demo_serve "$demo" "$work/certs" "$out/requests.jsonl" 300 "$service" "$work/standin.out" "$out/standin.err" ||
  { cat "$out/standin.err" >&2; fail "the stand-in did not start (ports $demo_hosts_port and ${service##*:} must be free)"; }

# The accessibility bus and its registry, up before the program as on a desktop: the
# program must join a bus that runs already (and so must the instance its restart
# starts). The launcher takes the session bus's name org.a11y.Bus; the registry is
# started on the accessibility bus by the first call to it.
XDG_RUNTIME_DIR="$work/run" "$launcher" --launch-immediately >"$out/a11y-bus.log" 2>&1 &
launcher_pid=$!
a11y_address=""
for _ in $(seq 100); do
  a11y_address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') && [ -n "$a11y_address" ] && break
  kill -0 "$launcher_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$a11y_address" ] || { cat "$out/a11y-bus.log" >&2; fail "the accessibility bus did not start"; }
for _ in $(seq 100); do
  dbus-send --bus="$a11y_address" --print-reply --dest=org.a11y.atspi.Registry /org/a11y/atspi/registry \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 && break
  sleep 0.1
done
registry_pid=$(dbus-send --bus="$a11y_address" --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.a11y.atspi.Registry 2>/dev/null | awk '{print $2}' || true)
[ -n "$registry_pid" ] || { cat "$out/a11y-bus.log" >&2; fail "the accessibility registry did not start"; }

# The program on the test display, its widgets published on the accessibility bus.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$out/program.log" 2>&1 &
pid=$!
demo_pids+=("$pid")

# The driver starts once the program shows a window.
for _ in $(seq 200); do
  kill -0 "$pid" 2>/dev/null || { tail -n 30 "$out/program.log" >&2; fail "the program ended at start"; }
  xdotool search --pid "$pid" >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool search --pid "$pid" >/dev/null 2>&1 || fail "the program showed no window on $DISPLAY within 20 s"

status=0
timeout "$(left)" /usr/bin/python3 "$here/drive.py" --pid "$pid" --package "$demo/course.json" \
  --library "$library" --log "$out/requests.jsonl" --out "$out" --program "$program" || status=$?
if ((status)); then
  echo "e2e: the program's output (last lines):" >&2
  tail -n 30 "$out/program.log" >&2
  fail "drive.py ended with status $status"
fi

# A process counts as ended once gone or a zombie (the restarted one is not a child
# of this script: whoever reaps it).
running() { [ -r "/proc/$1/stat" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
# The first instance ended by itself when it restarted.
running "$pid" && fail "the first instance still runs after its restart"
exit_status=0
wait "$pid" || exit_status=$?
((exit_status == 0)) || { tail -n 30 "$out/program.log" >&2; fail "the first instance ended with status $exit_status at its restart"; }
# drive.py pressed Exit in the instance of the restart: it ends by itself.
[ -s "$out/restarted.pid" ] || fail "drive.py did not name the instance started by the restart"
restarted=$(cat "$out/restarted.pid")
for _ in $(seq $((150 * ${QUORVEL_E2E_WAIT_SCALE:-1}))); do running "$restarted" || break; sleep 0.1; done
running "$restarted" && fail "the program did not end within $((15 * ${QUORVEL_E2E_WAIT_SCALE:-1})) s after Exit was pressed"

# The resume row it left behind.
timeout 20 /usr/bin/python3 "$here/drive.py" --resume --package "$demo/course.json" \
  --database "$XDG_DATA_HOME/Quorvel/kv5.db" --out "$out"
echo "e2e: the first two instances ended after $SECONDS s"

# Started again on the same library: the progress it showed is still there; then the
# folder of lectures becomes a course and one of its lessons plays.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$out/program-again.log" 2>&1 &
again=$!
demo_pids+=("$again")
for _ in $(seq 200); do
  kill -0 "$again" 2>/dev/null || { tail -n 30 "$out/program-again.log" >&2; fail "the program ended at its new start"; }
  xdotool search --pid "$again" >/dev/null 2>&1 && break
  sleep 0.1
done
status=0
timeout "$(left)" /usr/bin/python3 "$here/drive.py" --again --pid "$again" \
  --package "$demo/course.json" --lectures "$lectures" --database "$XDG_DATA_HOME/Quorvel/kv5.db" \
  --log "$out/requests.jsonl" --out "$out" || status=$?
if ((status)); then
  echo "e2e: the program's output (last lines):" >&2
  tail -n 30 "$out/program-again.log" >&2
  fail "drive.py --again ended with status $status"
fi
for _ in $(seq $((150 * ${QUORVEL_E2E_WAIT_SCALE:-1}))); do running "$again" || break; sleep 0.1; done
running "$again" && fail "the program did not end within $((15 * ${QUORVEL_E2E_WAIT_SCALE:-1})) s after Exit was pressed"
exit_status=0
wait "$again" || exit_status=$?
((exit_status == 0)) || { tail -n 30 "$out/program-again.log" >&2; fail "the program ended with status $exit_status"; }
timeout 20 /usr/bin/python3 "$here/drive.py" --local --package "$demo/course.json" \
  --database "$XDG_DATA_HOME/Quorvel/kv5.db" --log "$out/requests.jsonl" --out "$out"
echo "e2e: passed in $SECONDS s"
