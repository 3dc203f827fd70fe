# Sourced by the window checks, run inside an X server: starts the demo with --mute and the
# given options as $pid and waits up to 15 s for its window, $win ("no window" and status 1 if none).
start_demo_window() {
  ./zorvane --mute "$@" &
  pid=$!
  win=
  for _ in $(seq 150); do
    win=$(xwininfo -root -tree | awk '/"ZORVANE"/ {print $1; exit}')
    [ -n "$win" ] && return 0
    sleep 0.1
  done
  echo "no window"
  kill "$pid"
  exit 1
}
