#pragma once

#include <string>
#include <vector>

namespace tools {

using Args = std::vector<std::string>;

// Each command returns the process exit code: 0 done, 1 a fault found, 2 a usage error.
int Validate(const Args& args);
int Stats(const Args& args);
int Generate(const Args& args);
int Solve(const Args& args);
int Pack(const Args& args);
int Report(const Args& args);
int Replay(const Args& args);
int Difficulty(const Args& args);
int Compile(const Args& args);
int Coverage(const Args& args);
int Sheet(const Args& args);

// The kinds recorded for a level file in its pack's manifest, 0 when it has none.
int ManifestKinds(const std::string& file);

// Reads "--name value" options after the positional arguments.
class Options {
public:
    Options(const Args& args, const std::vector<std::string>& known);
    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }
    const std::vector<std::string>& Positional() const { return positional; }
    bool Has(const std::string& name) const;
    std::string Text(const std::string& name, const std::string& fallback) const;
    // The option as an integer, or `fallback` when absent; sets Error() when it is not one.
    long long Number(const std::string& name, long long fallback);

private:
    std::vector<std::pair<std::string, std::string>> values;
    std::vector<std::string> positional;
    std::string error;
};

}  // namespace tools
