/*
 * Checks how GameModel reads game.json, through files written into a temporary folder. The first
 * test feeds a table of bad values one at a time, each beside a good one, and expects a single
 * warning, a false result, the default kept for the bad key and the good key taken. The second
 * expects values on the range limits, and the shipped config, to load without a warning. Both
 * judge warnings by the change in the logger's running count.
 */
#include "gameplay/game_model.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/logger.h"
#include "platform/temp_dir.h"

namespace game {
namespace {

using engine::Logger;
using engine::LogLevel;

class GameModelConfigTest : public ::testing::Test {
protected:
    // Only the output to stderr is switched off; Load still relies on the logger's count and last
    // message.
    void SetUp() override { Logger::SetStderr(false); }
    void TearDown() override { Logger::SetStderr(true); }

    // Loads `text` as game.json into `model`; the warnings it logged, the last one in `last`.
    int Load(GameModel& model, const std::string& text, bool* ok = nullptr) {
        dir.Write("game.json", text);
        // The count runs on across loads and tests, so only the difference belongs to this load.
        const int before = Logger::Count(LogLevel::Warning);
        const bool loaded = model.LoadConfig(dir.File("game.json"));
        if (ok)
            *ok = loaded;
        last = Logger::LastMessage();
        return Logger::Count(LogLevel::Warning) - before;
    }

    tests::TempDir dir;
    std::string last;
};

TEST_F(GameModelConfigTest, AValueOutsideItsRangeIsRefusedByNameAndOnlyThatKeyFallsBack) {
    // Kept defaults are compared with an untouched model, so a changed default needs an edit here
    // only where a message quotes it, such as "the default 7 stays".
    const GameModel defaults;
    using Same = std::function<bool(const GameModel&)>;
    struct Case {
        // One JSON member without braces; the loop adds them together with a second member.
        const char* entry;
        // Matched as a substring, so a row may quote just the part of the message that matters to
        // it.
        const char* says;  // the key and the allowed range
        Same keptDefault;
    };
    // Exact comparison suits the float fields too, because a refused value must leave the field
    // untouched, not merely close.
    const Same tray = [&](const GameModel& m) { return m.maxCardOnBar == defaults.maxCardOnBar; };
    const Same flight = [&](const GameModel& m) {
        return m.timeMovingCard == defaults.timeMovingCard;
    };
    const Same normal = [&](const GameModel& m) {
        return m.amountImageNormal == defaults.amountImageNormal;
    };
    // The rows sit just outside a limit (2 and 8 for 3 to 7, 5.01 for 0 to 5), far outside it, or
    // have the wrong form. 5.5 is within 3 to 7 but not whole, and "7" is a string. One bad entry
    // refuses a whole list: [3, 0, 4] keeps the default list rather than 3 and 4. Entries are
    // numbered from 0, so that message names entry 1.
    const Case cases[] = {
        {R"("maxCardOnBar": 0)", "\"maxCardOnBar\" is 0; it must be a whole number from 3 to 7",
         tray},
        {R"("maxCardOnBar": 2)", "from 3 to 7", tray},
        {R"("maxCardOnBar": 8)", "from 3 to 7", tray},
        // Would wrap round to 7 if it were narrowed before it is checked.
        {R"("maxCardOnBar": 4294967303)", "from 3 to 7", tray},
        {R"("maxCardOnBar": 5.5)",
         "\"maxCardOnBar\" is 5.5; it must be a whole number from 3 to 7; the default 7 stays",
         tray},
        {R"("maxCardOnBar": "7")", "\"maxCardOnBar\" has the wrong type (\"7\"); it must be", tray},
        {R"("timeMovingCard": -0.2)",
         "\"timeMovingCard\" is -0.2; it must be a number from 0 to 5; the default 0.2 stays",
         flight},
        {R"("timeMovingCard": 1e300)", "from 0 to 5", flight},
        {R"("timeDestroyCard": -1)", "\"timeDestroyCard\"",
         [&](const GameModel& m) { return m.timeDestroyCard == defaults.timeDestroyCard; }},
        {R"("timeBackCard": 5.01)", "\"timeBackCard\"",
         [&](const GameModel& m) { return m.timeBackCard == defaults.timeBackCard; }},
        {R"("timeShowPopup": 3600)", "\"timeShowPopup\" is 3600; it must be a number from 0 to 5",
         [&](const GameModel& m) { return m.timeShowPopup == defaults.timeShowPopup; }},
        {R"("timeFillScore": 0)", "\"timeFillScore\" is 0; it must be a number from 0.0001 to 1",
         [&](const GameModel& m) { return m.timeFillScore == defaults.timeFillScore; }},
        {R"("combo2": 0)", "\"combo2\" is 0; it must be a whole number from 1 to 60",
         [&](const GameModel& m) { return m.combo2 == defaults.combo2; }},
        {R"("combo3": -7)", "\"combo3\"",
         [&](const GameModel& m) { return m.combo3 == defaults.combo3; }},
        {R"("combo4": 86400)", "\"combo4\"",
         [&](const GameModel& m) { return m.combo4 == defaults.combo4; }},
        {R"("amountImageNormal": [])",
         "\"amountImageNormal\" is empty but needs 1 or more "
         "entries, each 1 to 100",
         normal},
        {R"("amountImageNormal": [3, 0, 4])", "\"amountImageNormal\" entry 1 is 0", normal},
        {R"("amountImageNormal": [3, 101])", "entry 1 is 101 but the list needs", normal},
        {R"("amountImageNormal": [3, "4"])", "entry 1 is \"4\"", normal},
        {R"("amountImageNormal": 4)",
         "\"amountImageNormal\" has the wrong type (4); it must be a list", normal},
        {R"("amountImageTutorial": [-3])", "\"amountImageTutorial\" entry 0 is -3",
         [&](const GameModel& m) { return m.amountImageTutorial == defaults.amountImageTutorial; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        GameModel model;
        // Starts as the opposite of the expected result, so a load that reports nothing fails.
        bool ok = true;
        // A sound value next to the refused one is still taken.
        const bool combo = std::string(c.entry).find("\"combo") != std::string::npos;
        // The neighbour must be a different key from the refused one. Combo rows therefore pair
        // with maxCardOnBar, and all the others with combo2.
        const std::string neighbour = combo ? R"("maxCardOnBar": 5)" : R"("combo2": 9)";
        const int warnings = Load(model, std::string("{") + c.entry + ", " + neighbour + "}", &ok);
        EXPECT_FALSE(ok);
        // Exactly one warning also shows that the neighbour was accepted silently.
        EXPECT_EQ(warnings, 1);
        // Searching backwards from position 0 can match only at the start, so the message has to
        // begin with the file's path.
        EXPECT_EQ(last.rfind(dir.File("game.json") + ": ", 0), 0u) << last;
        EXPECT_NE(last.find(c.says), std::string::npos) << last;
        EXPECT_TRUE(c.keptDefault(model));
        // maxCardOnBar defaults to 7, so a 5 can only have come from the file.
        EXPECT_EQ(combo ? model.maxCardOnBar : model.combo2, combo ? 5 : 9);
    }
}

TEST_F(GameModelConfigTest, TheEndsOfEachRangeAndTheShippedFileAreTaken) {
    GameModel model;
    bool ok = false;
    // Limits are inclusive, and 3.0 passes as a whole number because its fraction is zero.
    EXPECT_EQ(Load(model, R"({"maxCardOnBar": 3.0, "timeMovingCard": 0, "timeDestroyCard": 5,
                              "timeBackCard": 0, "timeShowPopup": 5, "timeFillScore": 1,
                              "combo2": 60, "combo3": 1, "combo4": 1,
                              "amountImageNormal": [1, 100], "amountImageTutorial": [16]})",
                   &ok),
              0)
        << last;
    EXPECT_TRUE(ok);
    EXPECT_EQ(model.maxCardOnBar, 3);
    EXPECT_EQ(model.timeDestroyCard, 5.0f);
    EXPECT_EQ(model.timeFillScore, 1.0f);
    EXPECT_EQ(model.combo2, 60);
    EXPECT_EQ(model.amountImageNormal, (std::vector<int32_t>{1, 100}));
    EXPECT_EQ(model.amountImageTutorial, (std::vector<int32_t>{16}));
    // Covers the opposite limits of two keys, reusing the model, so 7 has to replace the 3 loaded
    // before.
    EXPECT_EQ(Load(model, R"({"maxCardOnBar": 7, "timeFillScore": 0.0001})", &ok), 0) << last;
    EXPECT_EQ(model.maxCardOnBar, 7);

    // A new model keeps the values loaded above out of this check. LoadConfig is called directly
    // because Load would write its own file, so the warnings are counted by hand.
    GameModel shipped;
    const int warnings = Logger::Count(LogLevel::Warning);
    EXPECT_TRUE(shipped.LoadConfig(std::string(TILETRAY_ASSET_DIR) + "/config/game.json"));
    EXPECT_EQ(Logger::Count(LogLevel::Warning), warnings);
    EXPECT_EQ(shipped.amountImageNormal.size(), 300u);
}

}  // namespace
}  // namespace game
