#pragma once

#include <iostream>
#include <string>

namespace app {

// `tiletray prefs`: prints every entry of the preferences store in `dataDir` to `out` as a JSON
// array of {"key", "type", "value"} objects sorted by key, for players and support. Strings are
// byte strings: printable ASCII stays, every other byte is written as \u00XX, so the output is
// valid JSON whatever the store holds; the world leaderboard's token shows as "(secret)". Only
// reads: a damaged store is left where it is. Returns the exit code: 0 (a missing store prints []),
// or 1 with a message on `err` when the store cannot be read.
int RunPrefsCommand(const std::string& dataDir, std::ostream& out, std::ostream& err = std::cerr);

// `tiletray prefs set KEY TYPE VALUE`: stores one entry through the store itself, for tools and
// screenshot scripts that need a prepared player. TYPE is int, float, string, or hex (a string
// given as hex digits, so any byte can be written). Returns 0, or 2 with a message on `err` when
// the type or value is not understood.
int RunPrefsSet(const std::string& dataDir, const std::string& key, const std::string& type,
                const std::string& value, std::ostream& err = std::cerr);

// `tiletray reset`: a fresh start. Removes every entry of the store in `dataDir` in one commit
// (a kill keeps all or none) and says so on `out`. A missing store is already fresh; a damaged
// one is left where it is. Returns 0, or 1 with a message on `err`.
int RunResetCommand(const std::string& dataDir, std::ostream& out, std::ostream& err = std::cerr);

}  // namespace app
