#pragma once

#include <iostream>
#include <string>

namespace app {

// `tiletray prefs`: prints every entry of the preferences store in `dataDir` to `out` as a JSON
// array of {"key", "type", "value"} objects sorted by key, for players and support. Strings are
// byte strings: printable ASCII stays, every other byte is written as \u00XX, so the output is
// valid JSON whatever the store holds. Only reads: a damaged store is left where it is. Returns
// the exit code: 0 (a missing store prints []), or 1 with a message on `err` when the store
// cannot be read.
int RunPrefsCommand(const std::string& dataDir, std::ostream& out, std::ostream& err = std::cerr);

}  // namespace app
