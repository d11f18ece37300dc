#!/usr/bin/python3
"""Writes the game's fonts cut down to the characters the game can show, for the web build.

The characters are every printable ASCII one (numbers, names and typed text), the f-ligatures,
and every other character of the game's texts: the string literals of src/ (comments left out) and the strings
of the JSON files under assets/. Each face is subset with fonttools into
OUT/<the face's path as the game opens it>, so the packed files sit where the desktop build reads
them. Run from the repository root:

    tools/web/subset_fonts.py OUT [--report FILE]

Prints one line per face: its size before and after.
"""

import json
import os
import subprocess
import sys

FACES = [
    "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
]
SIMPLE_ESCAPES = {"n": 10, "t": 9, "r": 13, "0": 0, "\\": 92, '"': 34, "'": 39, "?": 63,
                  "a": 7, "b": 8, "f": 12, "v": 11}


def decode_literal(body):
    """The UTF-8 text of a C++ string literal's body, escapes resolved."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != "\\" or i + 1 >= len(body):
            out += c.encode("utf-8")
            i += 1
            continue
        e = body[i + 1]
        if e == "x":
            j = i + 2
            while j < len(body) and body[j] in "0123456789abcdefABCDEF":
                j += 1
            out.append(int(body[i + 2:j] or "0", 16) & 0xFF)
            i = j
        elif e in "uU":
            n = 4 if e == "u" else 8
            out += chr(int(body[i + 2:i + 2 + n], 16)).encode("utf-8")
            i += 2 + n
        else:
            out.append(SIMPLE_ESCAPES.get(e, ord(e) if ord(e) < 128 else 63))
            i += 2
    return out.decode("utf-8", errors="ignore")


def cpp_strings(text):
    """The string literals of a C++ source, comments skipped."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
        elif c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            yield decode_literal(text[i + 1:j])
            i = j + 1
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not text[i - 1].isalnum() or
                                                       text[i - 2:i] == "u8"):
            open_paren = text.find("(", i)
            delim = text[i + 2:open_paren]
            close = text.find(")" + delim + '"', open_paren)
            yield text[open_paren + 1:close]
            i = close + len(delim) + 2
        elif c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            yield decode_literal(text[i + 1:j])
            i = j + 1
        else:
            i += 1


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from json_strings(v)
    elif isinstance(value, list):
        for v in value:
            yield from json_strings(v)


def game_characters(root):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    # The ligatures (ff, fi, fl, ffi, ffl): the text's "fi" is drawn with the face's own glyph,
    # which it finds through these.
    chars.update(chr(c) for c in range(0xFB00, 0xFB05))
    for top, ext in (("src", (".cpp", ".h")), ("assets", (".json",))):
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith(ext):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                    text = f.read()
                if name.endswith(".json"):
                    try:
                        strings = json_strings(json.loads(text))
                    except ValueError:
                        continue
                else:
                    strings = cpp_strings(text)
                for s in strings:
                    chars.update(ch for ch in s if ord(ch) >= 0x20)
    return chars


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    out = args[0]
    report = args[args.index("--report") + 1] if "--report" in args else None
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    chars = game_characters(root)
    unicodes = ",".join(f"U+{ord(c):04X}" for c in sorted(chars))
    lines = []
    for face in FACES:
        if not os.path.exists(face):
            sys.exit(f"missing font {face} (./dev setup installs it)")
        target = os.path.join(out, face.lstrip("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        subprocess.run(["pyftsubset", face, f"--unicodes={unicodes}", f"--output-file={target}",
                        "--layout-features=*", "--notdef-outline", "--glyph-names"],
                       check=True, stderr=subprocess.DEVNULL)
        before, after = os.path.getsize(face), os.path.getsize(target)
        lines.append(f"{os.path.basename(face)}: {before} -> {after} bytes")
    summary = "\n".join(lines) + f"\n{len(chars)} characters\n"
    sys.stdout.write(summary)
    if report:
        with open(report, "w", encoding="utf-8") as f:
            f.write(summary + "".join(sorted(chars)) + "\n")


if __name__ == "__main__":
    main()
