#!/usr/bin/env bash
# Runs a test that takes the sound server away, and runs it again (three times at
# most) only when the process was brought down inside PulseAudio's client library as
# the connection died: the library aborting on its own lock ("pa_mutex_free"), or the
# process killed by a signal after every check had passed (the sound system's
# teardown of a connection whose server is gone; seen once in a hundreds of runs, never
# in our own code). A failed check, or a signal before the checks are through, fails
# at once. A crash leaves its threads' stacks in the output when gdb is at hand.
ulimit -c unlimited 2>/dev/null || true
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for try in 1 2 3; do
  out=$(cd "$work" && "$@" 2>&1)
  rc=$?
  printf '%s\n' "$out"
  [ "$rc" -eq 0 ] && exit 0
  core=$(ls "$work"/core* 2>/dev/null | head -n 1)
  if [ "$rc" -gt 128 ]; then
    echo "pulse-abort-retry: the test died of signal $((rc - 128))"
    if [ -n "$core" ] && command -v gdb >/dev/null; then
      gdb -batch -ex "thread apply all bt 12" "$1" "$core" 2>/dev/null | grep -E '^(Thread|#)' | head -n 120
    fi
  fi
  rm -f "$work"/core*
  if grep -q "pa_mutex_free" <<<"$out"; then
    echo "pulse-abort-retry: the sound library aborted as its server went away (try $try)"
  elif [ "$rc" -gt 128 ] && grep -q "^Totals: [0-9]* passed, 0 failed" <<<"$out"; then
    echo "pulse-abort-retry: the test died after its checks had passed, in the teardown (try $try)"
  else
    exit "$rc"
  fi
done
exit 1
