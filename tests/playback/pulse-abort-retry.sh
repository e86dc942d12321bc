#!/usr/bin/env bash
# Runs a test that takes the sound server away, and runs it again (three times at
# most) only when PulseAudio's client library aborted on its own lock as the
# connection died ("pa_mutex_free"): a fault of that library, not of ours, that
# strikes now and then. Any other failure fails at once.
for try in 1 2 3; do
  out=$("$@" 2>&1)
  rc=$?
  printf '%s\n' "$out"
  [ "$rc" -eq 0 ] && exit 0
  grep -q "pa_mutex_free" <<<"$out" || exit "$rc"
  echo "pulse-abort-retry: the sound library aborted as its server went away (try $try)"
done
exit 1
