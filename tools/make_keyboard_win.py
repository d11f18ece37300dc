#!/usr/bin/env python3
"""Writes tests/scripts/keyboard_win.txt: the first adventure level won with the arrow keys and
Enter alone.

The game is asked after every key which card has the focus and which cards are free (a headless
run of the script so far that prints the board), so the script follows the game's own arrow
moves. A greedy player picks the card to take next; arrows walk the focus there. Run from the
repository root:

    tools/make_keyboard_win.py build/dev/tiletray
"""

import json
import re
import subprocess
import sys
import tempfile

LEVEL = "assets/levels/adventure/000.json"
BOARD = "Game/View/ShowMap/CardsRect/Board"
ARGS = ["--mode", "adventure", "--level", "0"]
SEED = 1
KEY_WAIT = 0.05
TAP_WAIT = 0.35
CAPACITY = 7


def run(binary, lines):
    with tempfile.TemporaryDirectory() as data, tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
        f.write("\n".join(lines) + "\n")
        f.flush()
        out = subprocess.run([binary, "--headless", "--data-dir", data, *ARGS, "--script", f.name],
                             capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit(f"the game stopped with {out.returncode}: {out.stderr}")
        return out.stdout


def board(binary, lines, cards):
    """The focused card, and each card left on the board: (centre, free, kind)."""
    probe = []
    for i in cards:
        probe += [f"print {BOARD}/Card{i}", f"print {BOARD}/Card{i}/Face/Icon"]
    out = run(binary, lines + probe)
    state, focused = {}, None
    for m in re.finditer(r"/Card(\d+) rect=\(([-\d.]+),([-\d.]+),([-\d.]+),([-\d.]+)\) (.*)", out):
        i = int(m.group(1))
        x, y, w, h = (float(m.group(k)) for k in range(2, 6))
        rest = m.group(6)
        state[i] = [(x + w / 2, y + h / 2), "interactable=true" in rest, None]
        if " focused" in rest:
            focused = i
    for m in re.finditer(r"/Card(\d+)/Face/Icon .* emoji=(\S+)", out):
        state[int(m.group(1))][2] = m.group(2)
    return focused, state


def pick(state, tray, focus_at):
    free = [i for i, s in state.items() if s[1]]

    def score(i):
        kind = state[i][2]
        same = sum(1 for c in free if state[c][2] == kind)
        (x, y), (fx, fy) = state[i][0], focus_at
        return (tray.get(kind, 0), same, -abs(x - fx) - abs(y - fy))

    return max(free, key=score)


def keys_to(binary, lines, cards, target):
    """Arrow keys that bring the focus to the target, asking the game after each."""
    focused, state = board(binary, lines, cards)
    seen = set()
    while focused != target:
        if focused is None:
            key = "Right"
        else:
            (x, y), (tx, ty) = state[focused][0], state[target][0]
            dx, dy = tx - x, ty - y  # y up
            order = (["Right" if dx > 0 else "Left", "Up" if dy > 0 else "Down"]
                     if abs(dx) >= abs(dy) else
                     ["Up" if dy > 0 else "Down", "Right" if dx > 0 else "Left"])
            key = next((k for k in order if (focused, k) not in seen), None)
            if key is None:
                sys.exit(f"the arrows do not reach card {target} from card {focused}")
            seen.add((focused, key))
        lines += [f"key {key}", f"wait {KEY_WAIT}"]
        focused, state = board(binary, lines, cards)
    return state


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/dev/tiletray"
    lines = [
        "# The first adventure level won with the arrow keys and Enter alone.",
        "# Written by tools/make_keyboard_win.py; replay with",
        "#   tiletray --headless --data-dir <empty dir> --mode adventure --level 0 \\",
        "#       --script tests/scripts/keyboard_win.txt",
        f"seed {SEED}",
        "wait 1",
    ]
    with open(LEVEL) as f:
        cards = [n["id"] for n in json.load(f)["nodes"]]
    tray = {}
    while cards:
        focused, state = board(binary, lines, cards)
        at = state[focused][0] if focused is not None else (0, 0)
        target = pick(state, tray, at)
        kind = state[target][2]
        keys_to(binary, lines, cards, target)
        lines += ["key Enter", f"wait {TAP_WAIT}"]
        cards.remove(target)
        tray[kind] = tray.get(kind, 0) + 1
        if tray[kind] == 3:
            del tray[kind]
        if sum(tray.values()) >= CAPACITY:
            sys.exit("the greedy player would lose this deal")
    lines += ["wait 2", "quit"]
    with open("tests/scripts/keyboard_win.txt", "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
