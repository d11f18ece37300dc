#!/usr/bin/env python3
"""Draws the game's icons with the game itself: the grape tile of the home screen's logo on the
home backdrop, cut from a headless screenshot and scaled: 192 and 512 pixels for the web app,
48, 128 and 256 (and an SVG holding the 256) for the desktop package. Run from the repository
root after a dev build; the icons are committed:

    tools/make_icons.py [build/dev/tiletray]
"""

import base64
import re
import struct
import subprocess
import sys
import tempfile
import zlib

TILE = "Home/Screen/Pages/Content/Main/Logo/TileB"
WIDTH, HEIGHT = 2160, 3840
# The square cut around the tile, in tile sizes: the tile alone, short of the tiles beside it.
CUT = 1.0
WEB_SIZES = (192, 512)
PACKAGE_SIZES = (48, 128, 256)


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                sys.exit(f"{path}: expected 8-bit RGB or RGBA, not interlaced")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, cur = line[0], bytearray(line[1:])
        for i in range(stride):
            a = cur[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                cur[i] = (cur[i] + a) & 0xFF
            elif kind == 2:
                cur[i] = (cur[i] + b) & 0xFF
            elif kind == 3:
                cur[i] = (cur[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                cur[i] = (cur[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append(cur)
        prev = cur
    return width, height, channels, rows


def cut_and_scale(image, left, top, side, size):
    """The square (left, top, side) of the picture averaged down to size x size, as RGB rows."""
    _, _, channels, rows = image
    out = []
    step = side / size
    for oy in range(size):
        y0, y1 = int(top + oy * step), max(int(top + oy * step) + 1, int(top + (oy + 1) * step))
        line = bytearray()
        for ox in range(size):
            x0 = int(left + ox * step)
            x1 = max(x0 + 1, int(left + (ox + 1) * step))
            sums, n = [0, 0, 0], 0
            for y in range(y0, y1):
                row = rows[y]
                for x in range(x0, x1):
                    p = x * channels
                    sums[0] += row[p]
                    sums[1] += row[p + 1]
                    sums[2] += row[p + 2]
                    n += 1
            line += bytes(round(s / n) for s in sums)
        out.append(line)
    return out


def write_png(path, rows):
    size = len(rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/dev/tiletray"
    with tempfile.TemporaryDirectory() as tmp:
        shot = f"{tmp}/home.png"
        with open(f"{tmp}/icon.txt", "w") as f:
            f.write(f"wait 1\nshot {shot}\nprint {TILE}\nquit\n")
        out = subprocess.run([binary, "--headless", "--seed", "1", "--size", f"{WIDTH}x{HEIGHT}",
                              "--data-dir", tmp, "--script", f"{tmp}/icon.txt"],
                             capture_output=True, text=True, check=True).stdout
        m = re.search(r"rect=\(([-\d.]+),([-\d.]+),([-\d.]+),([-\d.]+)\)", out)
        if not m:
            sys.exit("the game did not print the tile:\n" + out)
        x, y, w, h = map(float, m.groups())
        image = read_png(shot)
    # The printed rect is in pixels from the bottom-left; the picture's rows go down.
    cx, cy = x + w / 2, image[1] - (y + h / 2)
    side = max(w, h) * CUT
    made = [(size, f"web/icons/icon-{size}.png") for size in WEB_SIZES]
    made += [(size, f"packaging/icons/tiletray-{size}.png") for size in PACKAGE_SIZES]
    for size, path in made:
        write_png(path, cut_and_scale(image, cx - side / 2, cy - side / 2, side, size))
        print(path)
    # Desktops that want a scalable icon get the largest picture inside an SVG.
    with open("packaging/icons/tiletray-256.png", "rb") as f:
        picture = base64.b64encode(f.read()).decode()
    with open("packaging/icons/tiletray.svg", "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"'
                ' width="256" height="256" viewBox="0 0 256 256">\n'
                f'  <image width="256" height="256" xlink:href="data:image/png;base64,{picture}"/>\n'
                '</svg>\n')
    print("packaging/icons/tiletray.svg")


if __name__ == "__main__":
    main()
