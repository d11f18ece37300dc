#!/usr/bin/env python3
"""Makes the desktop icons from the game's own frame: the game draws the first adventure level
headless at a large size, and one card of it with the board around it is cut out square and
scaled down to 48, 128 and 256 px; the scalable icon is an SVG that holds the 256 px picture.

usage: tools/package/make_icons.py BUILD/tiletray OUT_DIR
"""
import base64
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

CARD = "Game/View/ShowMap/CardsRect/Board/Card1"  # the apple on top of the right-hand pile
SCALE = 2.6  # window points per 1080-unit canvas width share: a card is then 260 px wide
SIZES = (48, 128, 256)


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, "unexpected PNG format"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b, c = prev[i], prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    # RGB rows, whatever was read.
    if channels == 4:
        rows = [bytearray(b for i, b in enumerate(r) if i % 4 != 3) for r in rows]
    return width, height, rows


def write_png(path, size, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def scaled(square, side, size):
    """Box filter: each output pixel is the mean of the source pixels it covers."""
    out = []
    for oy in range(size):
        y0, y1 = oy * side // size, max(oy * side // size + 1, (oy + 1) * side // size)
        line = bytearray()
        for ox in range(size):
            x0, x1 = ox * side // size, max(ox * side // size + 1, (ox + 1) * side // size)
            n = (y1 - y0) * (x1 - x0)
            for c in range(3):
                line.append(sum(square[y][x * 3 + c] for y in range(y0, y1) for x in range(x0, x1)) // n)
        out.append(line)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    game, out_dir = sys.argv[1], sys.argv[2]
    width, height = round(1080 * SCALE / 2), round(1920 * SCALE / 2)
    with tempfile.TemporaryDirectory() as tmp:
        shot = os.path.join(tmp, "frame.png")
        script = os.path.join(tmp, "icon.txt")
        with open(script, "w") as f:
            f.write(f"wait 1\nprint {CARD}\nshot {shot}\n")
        printed = subprocess.run(
            [game, "--headless", "--data-dir", os.path.join(tmp, "data"), "--mode", "adventure",
             "--level", "0", "--size", f"{width}x{height}", "--script", script],
            check=True, capture_output=True, text=True).stdout
        x, y, w, h = map(int, re.search(r"rect=\((\d+),(\d+),(\d+),(\d+)\)", printed).groups())
        fw, fh, rows = read_png(shot)
    # The rect is in pixels from the bottom-left; the card and a margin of board, square.
    side = int(h * 1.12)
    cx, cy = x + w // 2, fh - (y + h // 2)
    left, top = cx - side // 2, cy - side // 2
    assert 0 <= left and left + side <= fw and 0 <= top and top + side <= fh, "card off the frame"
    square = [r[left * 3:(left + side) * 3] for r in rows[top:top + side]]
    os.makedirs(out_dir, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(out_dir, f"tiletray-{size}.png"), size, scaled(square, side, size))
    picture = base64.b64encode(open(os.path.join(out_dir, "tiletray-256.png"), "rb").read()).decode()
    with open(os.path.join(out_dir, "tiletray.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
                ' width="256" height="256" viewBox="0 0 256 256">\n'
                f'  <image width="256" height="256" xlink:href="data:image/png;base64,{picture}"/>\n'
                '</svg>\n')


if __name__ == "__main__":
    main()
