#!/usr/bin/env bash
# The show's sound as it is heard, measured from outside: capture --audio (the demo's volume 62/128 and
# its fade), then EBU R128 by ffmpeg's ebur128 filter. Usage: loudness_check.sh RUN_DIR
set -euo pipefail
run=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v ffmpeg >/dev/null || fail "ffmpeg is not installed (bash scripts/deps.sh installs it)"
(cd "$run" && ./capture --audio "$scratch/show.wav" >/dev/null 2>"$scratch/errors.txt") ||
  fail "capture --audio failed: $(cat "$scratch/errors.txt")"

# "integrated true-peak" of the file or a part of it (input options such as -t 16 or -ss 16),
# read from the filter's summary: "I: -16.0 LUFS" and "Peak: -6.2 dBFS".
measure() {
  ffmpeg -hide_banner -nostats "$@" -i "$scratch/show.wav" -af ebur128=peak=true -f null - 2>&1 |
    sed -n '/Summary:/,$p' | awk '$1 == "I:" { i = $2 } $1 == "Peak:" { p = $2 } END { print i, p }'
}
read -r whole peak < <(measure)
read -r opening _ < <(measure -t 16)
read -r rest _ < <(measure -ss 16)
echo "the show: $whole LUFS integrated, true peak $peak dBTP; 0-16 s: $opening LUFS; 16-141 s: $rest LUFS"

holds() { awk "BEGIN { exit !($1) }"; }
holds "$whole >= -17 && $whole <= -15" || fail "the show is $whole LUFS, not near -16"
holds "$peak <= -1" || fail "the true peak is $peak dBTP, over -1"
holds "$opening >= $rest - 8" || fail "the first 16 s ($opening LUFS) are more than 8 LU under the rest ($rest LUFS)"
echo "ok: near -16 LUFS, true peak under -1 dBTP, the opening within 8 LU of the rest"
