// Every settings and level list file the game reads, fed a named pipe or a file over its limit:
// each is refused with its name, the defaults stay, and nothing blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "app/entry_model.h"
#include "engine/core/logger.h"
#include "gameplay/game_model.h"
#include "home/home_model.h"
#include "levels/manifest.h"
#include "platform/named_pipe.h"
#include "platform/temp_dir.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::Logger;
using engine::LogLevel;

// Counts warnings and errors together, since the test cares that a refusal is reported once and
// not at which level.
int Problems() {
    return Logger::Count(LogLevel::Warning) + Logger::Count(LogLevel::Error);
}

// One way of reading a file, with everything needed to place a bad file in its path and to judge
// the outcome.
struct Reader {
    const char* label;
    // Where the file goes below the test folder.
    const char* file;
    // The largest accepted size in bytes; the oversized case is one byte longer.
    size_t limit;
    // Reads it; true when the defaults were kept. `message` is what was reported.
    std::function<bool(const tests::TempDir&, std::string& message)> read;
};

TEST(GameFilesTest, APipeOrAnOversizedFileIsRefusedByNameWithoutBlocking) {
    // A valid manifest for the modes that are not under test, so that only the adventure file can
    // cause a failure.
    const std::string manifest = R"({"levels": [{"file": "0.json"}]})";
    const Reader readers[] = {
        {"build settings", "build.json", EntryModel::kMaxFileBytes,
         [](const tests::TempDir& dir, std::string& message) {
             EntryModel model;
             const bool ok = model.LoadFrom(dir.File("build.json"));
             message = Logger::LastMessage();
             // "url" is the value the model holds before loading, so finding it again shows the
             // refused file changed nothing.
             return !ok && model.rateURL == "url";
         }},
        {"tuning", "game.json", GameModel::kMaxConfigBytes,
         [](const tests::TempDir& dir, std::string& message) {
             GameModel model;
             const bool ok = model.LoadConfig(dir.File("game.json"));
             message = Logger::LastMessage();
             return !ok && model.maxCardOnBar == 7 && model.amountImageNormal.size() == 11;
         }},
        {"level pack", "levels/adventure/manifest.json", levels::kMaxManifestBytes,
         [manifest](const tests::TempDir& dir, std::string& message) {
             for (const char* mode : {"tutorial", "rank"})
                 dir.Write(std::string("levels/") + mode + "/manifest.json", manifest);
             GameModel model;
             const bool ok = model.LoadPacks(dir.File("levels"));
             message = Logger::LastMessage();
             // Only the adventure pack stays empty: one refused manifest makes the call fail but
             // does not stop the other two modes from loading.
             return !ok && model.levelsNormal.empty() && model.levelsTutorial.size() == 1 &&
                    model.levelsRank.size() == 1;
         }},
        {"map size", "levels/adventure/manifest.json", levels::kMaxManifestBytes,
         [](const tests::TempDir& dir, std::string& message) {
             // 30 is the fallback passed in, so getting it back means the manifest was not used.
             const int levels =
                 HomeModel::LevelsInManifest(dir.File("levels/adventure/manifest.json"), 30);
             message = Logger::LastMessage();
             return levels == 30;
         }},
        {"level tool manifest", "levels/adventure/manifest.json", levels::kMaxManifestBytes,
         [](const tests::TempDir& dir, std::string& message) {
             // This reader hands its error back through the string and not through the logger,
             // which is why the count of logged problems is not checked for it below.
             const auto read =
                 levels::ReadManifest(dir.File("levels/adventure/manifest.json"), &message);
             return !read.has_value();
         }},
    };
    for (const Reader& reader : readers) {
        for (const bool pipe : {true, false}) {
            SCOPED_TRACE(std::string(reader.label) + (pipe ? ", a pipe" : ", too large"));
            tests::TempDir dir;
            // Both the pipe and the large file need their parent folder to exist.
            for (const char* mode : {"tutorial", "adventure", "rank"})
                fs::create_directories(dir.File(std::string("levels/") + mode));
            const std::string path = dir.File(reader.file);
            // Declared outside the branch so that the pipe still exists when the reader opens its
            // path. It is destroyed before `dir`, which was declared earlier.
            std::optional<tests::NamedPipe> fifo;
            if (pipe) {
                fifo.emplace(path);
                ASSERT_TRUE(fifo->Ready());
            } else {
                dir.Write(reader.file, "");
                // Growing an empty file sets its size without writing the content, so even a large
                // limit is quick to exceed. One byte over is the smallest size that must be
                // refused.
                fs::resize_file(path, reader.limit + 1);
            }
            // The refusals are expected, so they are kept out of the test output until the read is
            // over.
            Logger::SetStderr(false);
            // The logger's counts are shared and keep growing from case to case, so only the
            // difference belongs to this read.
            const int before = Problems();
            std::string message;
            const bool keptDefaults = reader.read(dir, message);
            const int reported = Problems() - before;
            Logger::SetStderr(true);
            EXPECT_TRUE(keptDefaults);
            if (std::string(reader.label) != "level tool manifest") {
                EXPECT_EQ(reported, 1);
            }
            // The full path must appear, so that a player can tell which file was refused.
            EXPECT_NE(message.find(path), std::string::npos) << message;
            EXPECT_NE(message.find(pipe ? "not a regular file but a named pipe" : "allowed"),
                      std::string::npos)
                << message;
        }
    }
}

TEST(GameFilesTest, TheMapSizeIsRefusedOutsideItsRange) {
    tests::TempDir dir;
    struct Case {
        const char* count;
        int levels;
    };
    // 10000 is the largest accepted count and 10001 the first one refused. None of the accepted
    // values is 30, so a result of 30 can only be the fallback.
    const Case cases[] = {
        {"1", 1},
        {"10000", 10000},
        {"10001", 30},
        {"1000000000", 30},
        // Would come out as 0 or as a negative size if narrowed before the check.
        {"4294967296", 30},
        {"18446744073709551615", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        dir.Write("manifest.json", std::string("{\"count\": ") + c.count + "}");
        Logger::SetStderr(false);
        const int warnings = Logger::Count(LogLevel::Warning);
        EXPECT_EQ(HomeModel::LevelsInManifest(dir.File("manifest.json"), 30), c.levels);
        const bool warned = Logger::Count(LogLevel::Warning) > warnings;
        Logger::SetStderr(true);
        // A warning must come with every fallback and with no accepted count.
        EXPECT_EQ(warned, c.levels == 30);
        if (warned) {
            EXPECT_NE(Logger::LastMessage().find(dir.File("manifest.json")), std::string::npos);
            EXPECT_NE(Logger::LastMessage().find("allowed 1 to 10000"), std::string::npos)
                << Logger::LastMessage();
        }
    }
}

}  // namespace
}  // namespace game
