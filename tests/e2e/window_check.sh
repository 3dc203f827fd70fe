#!/usr/bin/env bash
# Run inside an X server (xvfb-run): starts the demo with the given options and reports
# what the window shows, one fact a line: its size, its title after two volume-up
# presses, its title 3 s later, and the demo's exit status after Escape.
set -u
. "$(dirname "$0")/window_support.sh"
start_demo_window "$@"
echo "size $(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
title() { xprop -id "$win" _NET_WM_NAME | sed 's/^[^"]*"//; s/"$//'; }
xdotool key --window "$win" plus plus
# The two presses may be handled in two frames, so the title may say the first
# level for a moment: the one that counts has held for half a second (it shows
# for 1.5 s after the last press).
t="" held=0
for _ in $(seq 80); do
  now=$(title)
  if [ "$now" != ZORVANE ] && [ "$now" = "$t" ]; then held=$((held + 1)); else held=0; fi
  t=$now
  [ "$held" -ge 10 ] && break
  sleep 0.05
done
echo "title $t"
sleep 3 # the level shows for 1.5 s
echo "title $(title)"
xdotool key --window "$win" Escape
wait "$pid"
echo "status $?"
