#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/ui_input.h"

namespace app {

// One line of a script. Positions and distances are canvas units of the 1080-wide layout.
struct ScriptCommand {
    enum class Verb {
        Seed,
        Scene,
        Tap,
        TapAt,
        Drag,
        DragAt,
        Key,
        Type,
        Paste,
        Wait,
        Shot,
        ShotWindow,
        Print,
        Until,
        Quit
    };
    Verb verb = Verb::Quit;
    int line = 0;
    std::string text;   // a path, scene name, file name or typed text
    std::string match;  // until: the text to wait for, empty for none
    double number = 0;  // seed or seconds
    float x = 0, y = 0, dx = 0, dy = 0;
    engine::Key key = engine::Key::Enter;
    bool shift = false;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    // "line 3: unknown command \"jump\"" when a line is not understood.
    std::string error;
};

// Reads a script: one command a line, blank lines and lines starting with '#' ignored.
ParsedScript ParseScript(const std::string& source);

// A key by its script name ("Tab", "Shift+Tab", "Enter", "Escape", "Left", ...).
std::optional<engine::Key> KeyFromName(const std::string& name, bool* shift);
std::string KeyName(engine::Key key, bool shift);

}  // namespace app
