#pragma once

#include <optional>
#include <string>
#include <vector>

namespace engine {

// The GL renderer string of the display's default GL ("llvmpipe (LLVM 15.0.6, 256 bits)"), from a
// hidden throwaway window of this process; empty when there is no GL. Loading GL leaves its driver
// (LLVM and its threads for llvmpipe) in the process for good, so the game asks a child instead.
std::string ProbeGlRenderer();

// True for GL implementations that rasterise on the CPU, where SDL's own software renderer is
// faster than going through GL.
bool IsCpuRasteriser(const std::string& glRenderer);

// Whether `devices` (normally /dev) lists a GPU that GL could draw on: a DRM device, an NVIDIA or
// a WSL one. Without any, GL can only rasterise on the CPU, so there is nothing to ask a probe.
bool GpuDevicePresent(const std::string& devices = "/dev");

// The option that makes the game's binary print ProbeGlRenderer() and exit.
inline constexpr const char* kProbeGlOption = "--probe-gl";
// The child's side: opens the display, prints the renderer string on one line and exits at once;
// returns (1) only when there is no display.
int RunGlProbeChild();

// What decides which GL library the display's GL loads (environment, installed drivers, GPU
// devices); the cached answer holds while this stays the same.
std::string GlDriverKey();

// The answer stored in `path` for `key`, if it was stored for that key.
std::optional<std::string> ReadGlAnswer(const std::string& path, const std::string& key);
// Replaces the stored answer; false when the file cannot be written.
bool WriteGlAnswer(const std::string& path, const std::string& key, const std::string& answer);

// A child process run for what it prints: its standard output is kept, its other streams go
// nowhere.
class ChildOutput {
public:
    // Starts argv[0] (a path) with the arguments; nothing runs when it cannot be started.
    explicit ChildOutput(const std::vector<std::string>& argv);
    ~ChildOutput();
    ChildOutput(const ChildOutput&) = delete;
    ChildOutput& operator=(const ChildOutput&) = delete;

    bool Started() const { return pid_ > 0; }
    // What it printed, once it has ended with status 0; nothing when it failed, or when it ran
    // past the timeout (it is then killed).
    std::optional<std::string> Wait(double timeoutSeconds);

private:
    // Ends the child (killing it first when asked) and returns its exit status, -1 if abnormal.
    int Reap(bool kill);

    int pid_ = -1;
    int fd_ = -1;
    std::string out_;
};

// Finds out the display's GL renderer without loading GL here: from the answer cached for this
// driver, else from a child running the game's binary with kProbeGlOption, started at once so it
// runs while the game starts up.
class GlProbe {
public:
    // The child prints the answer; tests give another command. An empty cache file keeps nothing.
    GlProbe(const std::string& cacheFile, std::vector<std::string> command);
    // The game's own binary as the child.
    explicit GlProbe(const std::string& cacheFile);

    // The renderer string (empty without GL, or when the child failed or took too long); the first
    // call waits for the child and caches its answer.
    const std::string& Renderer();
    bool FromCache() const { return fromCache_; }

    static constexpr double kTimeoutSeconds = 3.0;

private:
    std::string cacheFile_;
    std::string key_;
    std::optional<std::string> answer_;
    std::optional<ChildOutput> child_;
    bool fromCache_ = false;
};

}  // namespace engine
