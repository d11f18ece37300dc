/*
 * Reads the command line, plays one run of the monkey and prints its report, with an exit code
 * that a script can test. Under the address sanitizer it also leaves the seed and a pointer to the
 * monkey in globals, so that a run cut short can still name its last steps.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "engine/core/logger.h"
#include "monkey/monkey.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Returns 2 for main to pass on, which keeps a bad command line apart from a clean run (0) and a
// break (1).
int Usage() {
    std::cerr
        << "usage: tiletray-monkey STEPS [--seed N] [--trace] [--keep-going] [--fake-ads-only]\n"
           "  Plays STEPS random inputs across the game, headless, and checks the game's\n"
           "  invariants after each one. Exit 0 when nothing broke, 1 on a break.\n"
           "  --keep-going    note every kind of break and play on\n"
           "  --fake-ads-only never the desktop ad network and its overlay\n";
    return 2;
}

// The whole text must be a number: "12x" stops at the x and fails, and an empty text fails because
// end never moves. The value is written even on failure.
bool ParseNumber(const char* text, unsigned long long* value) {
    char* end = nullptr;
    *value = std::strtoull(text, &end, 10);
    return end && *end == '\0' && end != text;
}

#if defined(__SANITIZE_ADDRESS__)
// The death callback takes no arguments, so what it prints has to be reachable from globals.
unsigned long long gSeed = 0;
const tools::Monkey* gMonkey = nullptr;
void OnSanitizerDeath() {
    std::fprintf(stderr,
                 "tiletray-monkey: the sanitizer stopped the run of seed %llu; the last steps:\n",
                 gSeed);
    // Still null if the process dies before the monkey is built; then the seed alone is printed.
    if (gMonkey) {
        for (const std::string& line : gMonkey->Recent())
            std::fprintf(stderr, "    %s\n", line.c_str());
    }
}
#endif

}  // namespace

int main(int argc, char** argv) {
    tools::MonkeyOptions options;
    unsigned long long number = 0;
    if (argc < 2 || !ParseNumber(argv[1], &number) || number == 0)
        return Usage();
    options.steps = long(number);
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // The number is parsed within the condition, so a missing or malformed one falls through
        // to the usage text. The extra step of i skips the value just read.
        if (arg == "--seed" && i + 1 < argc && ParseNumber(argv[i + 1], &number)) {
            options.seed = number;
            ++i;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--keep-going") {
            options.keepGoing = true;
        } else if (arg == "--fake-ads-only") {
            options.fakeAdsOnly = true;
        } else {
            return Usage();
        }
    }
#if defined(__SANITIZE_ADDRESS__)
    gSeed = options.seed;
    __sanitizer_set_death_callback(OnSanitizerDeath);
#endif
    // The game's own warnings (an ad that failed, a refused name) are part of play, not news.
    engine::Logger::SetStderr(false);

    const auto start = std::chrono::steady_clock::now();
    tools::Monkey monkey(options);
#if defined(__SANITIZE_ADDRESS__)
    gMonkey = &monkey;
#endif
    const tools::MonkeyReport report = monkey.Run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::cout << "monkey: seed " << options.seed << ", ";
    report.Print(std::cout);
    // The lower bound on the time keeps a very short run from dividing by zero.
    std::printf("  %.1f s, %.0f steps/s\n", seconds,
                double(report.steps) / std::max(seconds, 1e-9));
    for (const tools::MonkeyBreak& b : report.breaks) {
        std::cout << "BREAK at step " << b.step << " (seed " << options.seed << "): " << b.what
                  << "\n  met " << b.count << " time" << (b.count == 1 ? "" : "s")
                  << "; the last steps before the first:\n";
        for (const std::string& line : b.lastActions)
            std::cout << "    " << line << "\n";
    }
    return report.breaks.empty() ? 0 : 1;
}
