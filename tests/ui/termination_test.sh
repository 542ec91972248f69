#!/usr/bin/env bash
# A request to end the program while a box is open at start (here: an empty
# file named on the command line) ends the process, rather than closing the
# window behind the box and leaving a process with no window.
set -u
HALVESK="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
: > "$work/zero.tr2"
export QT_QPA_PLATFORM=offscreen XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config"
"$HALVESK" "$work/zero.tr2" 2> "$work/err" &
pid=$!
# The request is sent once the editor watches for it (its SIGTERM handler
# is in place, as /proc shows), whatever the machine's speed; the box at
# start follows at once.
for _ in $(seq 1 200); do
  mask="$(awk '/^SigCgt:/ {print $2}' "/proc/$pid/status" 2> /dev/null)"
  if [ -n "$mask" ] && (( (16#$mask >> 14) & 1 )); then break; fi
  sleep 0.05
done
sleep 0.5
kill -TERM "$pid"
for _ in $(seq 1 30); do
  if ! kill -0 "$pid" 2> /dev/null; then
    wait "$pid"
    status=$?
    if [ "$status" -ne 0 ]; then echo "ended with status $status"; exit 1; fi
    echo "ended at the request"
    exit 0
  fi
  sleep 0.1
done
kill -KILL "$pid"
echo "still running 3 s after SIGTERM"
exit 1
