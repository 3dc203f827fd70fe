#!/usr/bin/env bash
# The release's cheap parts, checked without making a release: the info files,
# the checksums, archives packed twice, the capture's canvas and a program free of link times.
#
#   bash tests/release/check.sh
#
# Called by scripts/test.sh after the platform stages (it takes the desktop
# build in build/ and, when there, the Windows build in build-win/); ends with
# "N passed, N failed". The whole release is `bash scripts/release.sh`.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source scripts/lib.sh
start=$(date +%s)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
version=$(sed -n 's/^project(zorvane_demo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
run=$root/build/run
[ -x "$run/zorvane" ] && [ -x "$run/capture" ] || { echo "build the demo and the capture tool first (build/run)"; exit 1; }

# --- The info files: widths, lines, plain ASCII with DOS line ends ------------
mkdir -p "$work/info"
out=$(bash tools/release/info.sh "$work/info" 2>&1)
result $? "the info files could not be written: $out"
nfo=$work/info/zorvane.nfo diz=$work/info/file_id.diz
# Read here on their own terms, not through the generator's checker.
widest() { tr -d '\r' <"$1" | awk '{ if (length($0) > w) w = length($0) } END { print w + 0 }'; }
[ "$(widest "$nfo")" -le 80 ] && [ "$(widest "$diz")" -le 45 ]
result $? "too wide: zorvane.nfo $(widest "$nfo") columns (80 at most), file_id.diz $(widest "$diz") (45 at most)"
lines=$(wc -l <"$diz")
[ "$lines" -le 10 ]
result $? "file_id.diz has $lines lines, 10 at most"
bad=$(LC_ALL=C grep -c $'[^ -~\r]' "$nfo" "$diz" | grep -v ':0$')
[ -z "$bad" ]
result $? "bytes outside printable ASCII in: $bad"
crlf=$(for f in "$nfo" "$diz"; do [ "$(grep -c $'\r$' "$f")" = "$(wc -l <"$f")" ] || echo "$f"; done)
[ -z "$crlf" ]
result $? "lines not ended by CR LF in: $crlf"
# What the file says comes from the program: its version, every greeting and credit, its options.
missing=$(for word in "version $version" Tolmek byteHowler GREETZ Qvo Ivorel "all other we forget" \
  -- --fullscreen --uncapped "MIT License" "$(git log -1 --format=%cs)"; do
  [ "$word" = -- ] || grep -qF -- "$word" "$nfo" || echo "$word"; done)
[ -z "$missing" ]
result $? "zorvane.nfo lacks: $missing"
echo "info files: zorvane.nfo $(wc -l <"$nfo") lines, $(widest "$nfo") columns at most; file_id.diz $lines lines, $(widest "$diz") columns"
# The checker itself refuses what a viewer would show wrongly.
printf '%s\r\n' "$(printf 'x%.0s' {1..81})" >"$work/wide.nfo"
printf 'caf\xe9\r\n' >"$work/latin1.nfo"
printf 'unix line\n' >"$work/lf.nfo"
mkdir -p "$work/long" && for i in {1..11}; do printf 'line %s\r\n' "$i"; done >"$work/long/file_id.diz"
for f in wide.nfo latin1.nfo lf.nfo long/file_id.diz; do
  said=$(python3 tools/release/info.py --check "$work/$f")
  [ $? = 1 ] && [ -n "$said" ]
  result $? "info.py --check took $f"
done

# --- SHA256SUMS --------------------------------------------------------------
sums=$work/sums
mkdir -p "$sums/screenshots"
cp "$nfo" "$diz" "$sums/"
cp "$run/gfx/zar.bmp" "$sums/screenshots/"
write_sums "$sums"
(cd "$sums" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1)
result $? "sha256sum -c SHA256SUMS failed on the files it was written for"
[ "$(wc -l <"$sums/SHA256SUMS")" = 3 ] && grep -q '  screenshots/zar.bmp$' "$sums/SHA256SUMS"
result $? "SHA256SUMS does not list the three files by their paths: $(cat "$sums/SHA256SUMS")"
printf 'X' | dd of="$sums/screenshots/zar.bmp" bs=1 seek=100 conv=notrunc 2>/dev/null
(cd "$sums" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1)
[ $? != 0 ]
result $? "sha256sum -c did not notice a changed byte"

# --- The same archive packed twice gives the same bytes ---------------------
for side in a b; do
  mkdir -p "$work/pack-$side/zorvane-$version"
  cp -r "$run/gfx" "$run/data" "$nfo" "$work/pack-$side/zorvane-$version/"
done
touch -d '2001-02-03 04:05:06' "$work/pack-b/zorvane-$version/gfx/zar.bmp" # other times, other modes
chmod 600 "$work/pack-b/zorvane-$version/zorvane.nfo"
pack_zip "$work/pack-a/zorvane-$version" "$work/a.zip"
pack_zip "$work/pack-b/zorvane-$version" "$work/b.zip"
cmp -s "$work/a.zip" "$work/b.zip"
result $? "one folder packed twice gave two different zips"
stamp=$(TZ=UTC unzip -Z -T "$work/a.zip" | awk '/^-/ { print $7 }' | LC_ALL=C sort -u)
[ "$stamp" = "$(TZ=UTC date -d "@$(((SOURCE_DATE_EPOCH + 1) / 2 * 2))" +%Y%m%d.%H%M%S)" ] # DOS times count in 2 s; zip rounds up
result $? "the zip's files carry other times than the commit's: $stamp"
git archive --format=tar --prefix="zorvane-$version/" HEAD | gzip -9n >"$work/a.tar.gz"
git archive --format=tar --prefix="zorvane-$version/" HEAD | gzip -9n >"$work/b.tar.gz"
cmp -s "$work/a.tar.gz" "$work/b.tar.gz" && [ "$(tar -tzvf "$work/a.tar.gz" | awk '{ print $2 }' | sort -u)" = root/root ]
result $? "the source archive differs between two packs, or its files are not root's"
echo "archives packed twice: $(stat -c %s "$work/a.zip") and $(stat -c %s "$work/a.tar.gz") bytes, the same each time"

# --- The capture's canvas: the ×4 picture centred on black in 1920x1080 -----
clip=(--from 76.5 --to 76.55) # three frames of the plasma with its words
(cd "$run" && ./capture --video "$work/x4.mkv" "${clip[@]}" >/dev/null &&
  ./capture --video "$work/canvas.mkv" --canvas 1920x1080 "${clip[@]}" >/dev/null &&
  ./capture --video "$work/canvas.mp4" --canvas 1920x1080 "${clip[@]}" >/dev/null &&
  ./capture --video "$work/again.mp4" --canvas 1920x1080 "${clip[@]}" >/dev/null) 2>"$work/capture.log"
result $? "the capture of a short clip failed: $(tail -n 5 "$work/capture.log")"
for v in x4 canvas; do ffmpeg -v error -i "$work/$v.mkv" -f rawvideo -pix_fmt rgb24 "$work/$v.rgb"; done
said=$(python3 - "$work/x4.rgb" "$work/canvas.rgb" <<'EOF'
import sys
x4, canvas = (open(p, "rb").read() for p in sys.argv[1:])
w, h, W, H = 1280, 960, 1920, 1080
left, top = (W - w) // 2, (H - h) // 2
frames = len(x4) // (w * h * 3)
if frames < 2 or len(x4) != frames * w * h * 3 or len(canvas) != frames * W * H * 3:
    sys.exit(f"sizes: {len(x4)} bytes at x4, {len(canvas)} on the canvas, for {frames} frames")
for f in range(frames):
    a, b = x4[f * w * h * 3:(f + 1) * w * h * 3], canvas[f * W * H * 3:(f + 1) * W * H * 3]
    for y in range(H):
        row = b[y * W * 3:(y + 1) * W * 3]
        if not top <= y < top + h:
            if row.count(0) != len(row): sys.exit(f"frame {f}: row {y} of the margin is not black")
            continue
        if row[:left * 3].count(0) != left * 3 or row[(left + w) * 3:].count(0) != (W - left - w) * 3:
            sys.exit(f"frame {f}: row {y}: the side margins are not black")
        if row[left * 3:(left + w) * 3] != a[(y - top) * w * 3:(y - top + 1) * w * 3]:
            sys.exit(f"frame {f}: row {y} differs from the x4 capture's row {y - top}")
    if a.count(0) == len(a): sys.exit(f"frame {f} is black: nothing to compare")
print(f"{frames} frames")
EOF
)
result $? "the canvas: $said"
echo "canvas 1920x1080: $said, each pixel of the picture equal to the x4 capture at (320, 60), black around"
probe=$(ffprobe -v error -show_entries stream=codec_name,profile,pix_fmt,width,height -of csv=p=0 "$work/canvas.mp4" | tr '\n' ' ')
[ "$probe" = "h264,High,yuv420p,1920,1080 aac,LC " ] || [ "$probe" = "h264,High,1920,1080,yuv420p aac,LC " ]
result $? "the 1080p mp4's streams: $probe"
said=$(python3 - "$work/canvas.mp4" <<'EOF'
import struct, sys
data, at, order = open(sys.argv[1], "rb").read(), 0, []
while at + 8 <= len(data):
    size, kind = struct.unpack(">I4s", data[at:at + 8])
    order.append(kind.decode("latin-1"))
    if size == 1: size = struct.unpack(">Q", data[at + 8:at + 16])[0]
    if size < 8: break
    at += size
print(" ".join(order))
sys.exit(0 if "moov" in order and "mdat" in order and order.index("moov") < order.index("mdat") else 1)
EOF
)
result $? "the mp4 is not fast-start (moov before mdat): $said"
cmp -s "$work/canvas.mp4" "$work/again.mp4"
result $? "two captures of one clip as mp4 gave different bytes"
echo "mp4: $probe; boxes $said; the same bytes twice"

# --- No link time in the Windows program ------------------------------------
# As linked, and as packed (stripped) in the zip.
exe=build-win/demo/run/zorvane.exe zip=build-win/zorvane-$version-win64.zip
if [ -f "$exe" ] && [ -f "$zip" ]; then
  unzip -p "$zip" "zorvane-$version-win64/zorvane.exe" >"$work/packed.exe"
  for f in "$exe" "$work/packed.exe"; do
    stamp=$(python3 -c 'import struct, sys
d = open(sys.argv[1], "rb").read()
pe = struct.unpack("<I", d[0x3c:0x40])[0]
print(struct.unpack("<I", d[pe + 8:pe + 12])[0] if d[pe:pe + 4] == b"PE\0\0" else "no PE header")' "$f")
    [ "$stamp" = 0 ]
    result $? "$f: its PE header carries the time stamp $stamp, not 0"
  done
else
  echo "no Windows build in build-win/: its time stamp is checked when there is one"
fi

echo "release checks took $(seconds "$start") s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
