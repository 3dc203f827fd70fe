#!/usr/bin/env bash
# Run inside an X server (xvfb-run) with the flip watcher preloaded (FLIP_LOG, FLIP_LATEST):
# starts the demo with the given options, pauses it with Space, then sends each key of
# $KEYS and keeps the picture it landed on as $SHOTS/shot_<n>.bmp. Reports, one fact a
# line: the title once paused, whether the paused picture held still, each key's landing,
# whether Space resumed the flips, and the exit status after Escape.
set -u
. "$(dirname "$0")/window_support.sh"
start_demo_window "$@"
title() { xprop -id "$win" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }
flips() { wc -l <"$FLIP_LOG"; }
# Waits up to 20 s for the flip count to pass $1.
landed() { for _ in $(seq 400); do [ "$(flips)" -gt "$1" ] && return 0; sleep 0.05; done; return 1; }

xdotool key --window "$win" space
t=
for _ in $(seq 100); do t=$(title); [[ "$t" == *paused ]] && break; sleep 0.05; done
echo "title $t"
sleep 0.3
n=$(flips)
sleep 0.5
[ "$(flips)" -eq "$n" ] && echo "held" || echo "still flipping"
i=0
for key in $KEYS; do
  n=$(flips)
  xdotool key --window "$win" "$key"
  if landed "$n"; then
    sleep 0.1 # a second landing would be a fault the pictures show
    cp "$FLIP_LATEST" "$SHOTS/shot_$i.bmp"
    echo "$key landed"
  else
    echo "$key did nothing"
  fi
  i=$((i + 1))
done
echo "title $(title)"
n=$(flips)
xdotool key --window "$win" space
landed $((n + 10)) && echo "playing" || echo "still paused"
xdotool key --window "$win" Escape
wait "$pid"
echo "status $?"
