#!/usr/bin/env bash
# scripts/run --xvfb --screenshot on the built tree writes a PNG that shows the launcher over
# the demo picture (not a black screen).
set -euo pipefail
source_dir=$1 build_dir=$2
shot=$(mktemp -d)/shot.png
trap 'rm -rf "$(dirname "$shot")"' EXIT
VINTREL_BUILD_DIR=$build_dir VINTREL_RUN_PREBUILT=1 "$source_dir/scripts/run" --xvfb --screenshot "$shot"
python3 - "$shot" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat, width, height = 8, b"", 0, 0
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and colour in (2, 6), "unexpected PNG format"
        channels = 3 if colour == 2 else 4
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * channels
# Undo the rows' filters down to the middle one and take its mean brightness.
rows, previous, lit = 0, bytearray(stride), 0
for y in range(height):
    kind = raw[y * (stride + 1)]
    line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = line[i - channels] if i >= channels else 0
        up = previous[i]
        upleft = previous[i - channels] if i >= channels else 0
        if kind == 1: line[i] = (line[i] + left) & 255
        elif kind == 2: line[i] = (line[i] + up) & 255
        elif kind == 3: line[i] = (line[i] + (left + up) // 2) & 255
        elif kind == 4:
            p = left + up - upleft
            pa, pb, pc = abs(p - left), abs(p - up), abs(p - upleft)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else upleft)) & 255
    previous = line
    if y == height // 2:
        lit = sum(line[i] for i in range(stride) if i % channels < 3) / (width * 3)
print("middle row brightness", lit)
sys.exit(0 if lit > 20 else 1)
PY
