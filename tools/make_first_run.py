#!/usr/bin/env python3
"""Writes tests/scripts/first_run.txt: a new player's taps from the home screen through every
tutorial level, using each level's booster once and then clearing the board.

The deal of each level is read from the game itself (a headless run of the script so far that
prints the card pictures), then a greedy player picks the taps. Run from the repository root:

    tools/make_first_run.py build/dev/tiletray
"""

import json
import re
import subprocess
import sys
import tempfile

SEEDS = range(1, 40)
BOARD = "Game/View/ShowMap/CardsRect/Board"
BOOSTERS = ["Remove", "Undo", "Shuffle", "Slot"]
LEVELS = "assets/levels/tutorial"
TAP_WAIT = 0.35


def run(binary, lines):
    with tempfile.TemporaryDirectory() as data, tempfile.NamedTemporaryFile("w", suffix=".txt") as f:
        f.write("\n".join(lines) + "\n")
        f.flush()
        out = subprocess.run([binary, "--headless", "--data-dir", data, "--script", f.name],
                             capture_output=True, text=True)
        if out.returncode != 0:
            sys.exit(f"the game stopped with {out.returncode}: {out.stderr}")
        return out.stdout


def level_graph(level):
    with open(f"{LEVELS}/{level:03d}.json") as f:
        doc = json.load(f)
    nodes = {n["id"]: n for n in doc["nodes"]}
    return nodes, list(doc["root"])


def tap(nodes, free, card):
    free.remove(card)
    for child in nodes[card]["children"]:
        nodes[child]["parentCount"] -= 1
        if nodes[child]["parentCount"] == 0:
            free.append(child)


def greedy(nodes, free, kinds, capacity):
    """Taps that clear the board, preferring kinds already waiting in the tray."""
    taps, tray = [], {}
    while free:
        def score(card):
            kind = kinds[card]
            same = sum(1 for c in free if kinds[c] == kind)
            return (tray.get(kind, 0), same, -card)

        card = max(free, key=score)
        tap(nodes, free, card)
        taps.append(card)
        kind = kinds[card]
        tray[kind] = tray.get(kind, 0) + 1
        if tray[kind] == 3:
            del tray[kind]
        if sum(tray.values()) >= capacity:
            raise ValueError("the greedy player would lose this deal")
    return taps


COACH = "Game/View/FocusParent"
LESSON_CARDS = (5, 8, 11)
COACH_SHOTS = ["tap", "triple", "full"]


def tray_add(tray, kinds, card):
    """The tray after `card` lands: next to its kind, and a third of a kind clears."""
    kind = kinds[card]
    at = max((i for i, c in enumerate(tray) if kinds[c] == kind), default=None)
    if at is None:
        tray.append(card)
    else:
        tray.insert(at + 1, card)
    same = [c for c in tray if kinds[c] == kind]
    if len(same) == 3:
        for c in same:
            tray.remove(c)
        return True
    return False


def coach_taps(nodes, free, kinds):
    """The first level's coach marks as a newcomer meets them: the lit card, play to the first
    triple, then spread over the kinds until the tray holds five. Returns the script lines and
    the tray left for the remove lesson."""
    lit = min(c for c in free if c not in LESSON_CARDS)
    lines = ["wait 0.3", f"print {COACH}/Coach/Text", f"tap {COACH}/Card{lit}", f"wait {TAP_WAIT}"]
    tray = []
    tap(nodes, free, lit)
    cleared = tray_add(tray, kinds, lit)
    # To the first triple: the kind the tray holds most of.
    while not cleared:
        def most(card):
            return (sum(1 for c in tray if kinds[c] == kinds[card]), card not in LESSON_CARDS, -card)
        card = max(free, key=most)
        tap(nodes, free, card)
        cleared = tray_add(tray, kinds, card)
        if len(tray) >= 7:
            raise ValueError("the tray fills before the first triple")
        lines += [f"tap {BOARD}/Card{card}", f"wait {TAP_WAIT}"]
    lines += ["wait 0.5", f"print {COACH}/Coach/Text", f"tap {COACH}", "wait 0.3"]
    # To five in the tray, never a third of a kind.
    while len(tray) < 5:
        def fewest(card):
            return (-sum(1 for c in tray if kinds[c] == kinds[card]), card not in LESSON_CARDS, -card)
        choices = [c for c in free if sum(1 for t in tray if kinds[t] == kinds[c]) < 2]
        if not choices:
            raise ValueError("no card keeps the tray from a triple on the way to five")
        card = max(choices, key=fewest)
        tap(nodes, free, card)
        tray_add(tray, kinds, card)
        lines += [f"tap {BOARD}/Card{card}", f"wait {TAP_WAIT}"]
    lines += ["wait 0.3", f"print {COACH}/Coach/Text", f"tap {COACH}", "wait 0.5"]
    return lines, tray


def first_run(binary, seed):
    count = len(json.load(open(f"{LEVELS}/manifest.json"))["levels"])
    lines = [
        "# A new player's first run: home, the tutorial levels with their boosters, home again.",
        "# Written by tools/make_first_run.py; replay with",
        "#   tiletray --headless --data-dir <empty dir> --script tests/scripts/first_run.txt",
        f"seed {seed}",
        "wait 1",
        "tap Home/Screen/Pages/Content/Main/ButtonPlay",
    ]
    for level in range(count):
        nodes, free = level_graph(level)
        lesson = ["wait 0.5", "tap Game/View/Describe/Frame/ButtonOk", "wait 0.3",
                  f"tap Game/View/FocusParent/{BOOSTERS[level]}", "wait 0.6"]
        lines.append(f"# Tutorial level {level}: {BOOSTERS[level]}")
        # The deal is read before the first tap; the first level opens on its coach marks.
        probe_lines = lines + (["wait 0.3"] if level == 0 else lesson)
        lit = min(c for c in free if c not in LESSON_CARDS)
        paths = {i: (f"{COACH}/Card{i}" if level == 0 and i == lit else f"{BOARD}/Card{i}")
                 for i in nodes}
        probe = run(binary, probe_lines + [f"print {paths[i]}/Face/Icon" for i in nodes])
        kinds = {}
        for match in re.finditer(r"/Card(\d+)/Face/Icon .* emoji=(\S+)", probe):
            kinds[int(match.group(1))] = match.group(2)
        if len(kinds) != len(nodes):
            sys.exit(f"level {level}: read {len(kinds)} of {len(nodes)} cards")
        try:
            if level == 0:
                coach, tray = coach_taps(nodes, free, kinds)
                lines += ["# The rule first: a free card, a triple, a tray of five"] + coach
                lines += ["# Then its booster"] + lesson
                # Remove sends the tray's first three cards back to the board, free.
                free += tray[:3]
            else:
                lines += lesson
            capacity = 8 if BOOSTERS[level] == "Slot" else 7
            taps = greedy(nodes, free, kinds, capacity)
        except ValueError as e:
            print(f"seed {seed}, level {level}: {e}", file=sys.stderr)
            return None
        for card in taps:
            lines += [f"tap {BOARD}/Card{card}", f"wait {TAP_WAIT}"]
        lines.append("wait 1.5")
    lines += ["wait 1", "print Home/Screen/Pages/Content/Main/ButtonPlay/LabelArea/Label", "quit"]
    final = run(binary, lines)
    if 'text="Level 1"' not in final:
        sys.exit("the run did not end on the home screen in Adventure mode:\n" + final)
    return lines


def with_shots(lines):
    """The same run, with a screenshot of each coach mark, the first description, each level's
    focus and the open extra slot."""
    shots, level, coach = [], -1, 0
    for i, line in enumerate(lines):
        if line.startswith("# Written by") or line.startswith("#   tiletray"):
            continue
        if line.startswith("# A new player"):
            shots += ["# The tutorial screenshots of the README: the first run with shots. From the",
                      "# repository root, with an empty data folder:",
                      "#   ./build/dev/tiletray --headless --data-dir \"$(mktemp -d)\" \\",
                      "#       --script docs/screens/tutorial.txt"]
            continue
        if line.startswith("# Tutorial level"):
            level += 1
        if line == "tap Game/View/Describe/Frame/ButtonOk" and level == 0:
            shots.append("shot docs/screens/tutorial_describe.png")
        shots.append(line)
        if line == f"print {COACH}/Coach/Text":
            shots.append(f"shot docs/screens/tutorial_coach_{COACH_SHOTS[coach]}.png")
            coach += 1
        if lines[i - 1] == "tap Game/View/Describe/Frame/ButtonOk":
            shots.append(f"shot docs/screens/tutorial_{level}.png")
        if lines[i - 1] == f"tap {COACH}/Slot":
            shots.append("shot docs/screens/tutorial_slot_open.png")
    return shots


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/dev/tiletray"
    for seed in SEEDS:
        lines = first_run(binary, seed)
        if lines:
            with open("tests/scripts/first_run.txt", "w") as f:
                f.write("\n".join(lines) + "\n")
            with open("docs/screens/tutorial.txt", "w") as f:
                f.write("\n".join(with_shots(lines)) + "\n")
            return
    sys.exit("no seed gave a deal the greedy player wins")


if __name__ == "__main__":
    main()
