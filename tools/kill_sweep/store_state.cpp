/*
 * Turns a player store into plain values and judges what a kill left of it. Read takes a snapshot;
 * CompareAfterKill sets the one before the scenario against the one after the kill in three
 * passes: nothing owned has shrunk, the writes of one event agree with each other, and what the
 * screen had shown is stored. Level indexes count from 0.
 */
#include "kill_sweep/store_state.h"

#include <algorithm>
#include <numeric>
#include <sstream>

#include "player/collection_store.h"
#include "player/player_service.h"

namespace tools {
namespace {

std::string Join(const std::vector<int>& values) {
    std::string text;
    for (size_t i = 0; i < values.size(); ++i)
        text += (i ? "," : "") + std::to_string(values[i]);
    return text;
}

// Progress through the game as one number: the tutorial's levels first, then the adventure's.
long Progress(const StoreState& s) {
    return s.mode == 0 ? s.highestLevel : 1000000L + s.highestLevel;
}

// The adventure levels that have a recorded result.
size_t Played(const StoreState& s) {
    return std::max(s.stars.size(), s.bestScores.size());
}

// Index 4 gives 5 % 5 == 0, so the fifth level, the tenth and so on carry a gift.
bool IsGiftLevel(size_t level) {
    return (level + 1) % 5 == 0;
}

}  // namespace

StoreState StoreState::Read(platform::Preferences& store) {
    game::PlayerService player(store);
    StoreState s;
    s.mode = player.GetGameMode();
    s.highestLevel = player.GetHighestLevel();
    s.currentLevel = player.GetCurrentLevel();
    s.stars = player.GetListStars();
    // No stored scores become an empty list, which the comparisons treat as no level scored.
    s.bestScores = player.GetBestScore(std::nullopt).value_or(std::vector<int>{});
    s.maxStage = player.GetMaxStage();
    s.winStreak = player.GetWinningStreak();
    s.maxWinStreak = player.GetMaxWinningStreak();
    s.rate = player.IsRate();
    s.date = player.GetDate();
    s.userDay = player.GetUserDay();
    s.adventureStock = player.GetDataAdventureMode();
    s.rankStock = player.GetDataRankMode();
    s.rankScore = player.GetScoreRankMode();
    s.musicVolume = player.GetMusicVolume();
    s.soundVolume = player.GetSoundVolume();
    s.vibrate = player.GetVibrate();
    s.collected = game::CollectionStore(store).CollectedCount();
    return s;
}

std::string StoreState::Describe() const {
    std::ostringstream out;
    std::vector<int> starValues(stars.begin(), stars.end());
    out << "mode " << mode << ", highest " << highestLevel << ", current " << currentLevel
        << ", stars [" << Join(starValues) << "], best [" << Join(bestScores) << "], streak "
        << winStreak << ", stock";
    for (game::Booster kind : game::AdventureStocked())
        out << (kind == game::AdventureStocked().front() ? " " : "/")
            << adventureStock[size_t(kind)];
    return out.str();
}

std::string Shown::Name() const {
    switch (what) {
        case What::TutorialLevelOpened:
            return "tutorial level " + std::to_string(level + 1) + " on screen";
        case What::TutorialDone:
            return "home showing the adventure next";
        case What::AdventureOpened:
            return "adventure level " + std::to_string(level + 1) + " on screen";
        case What::GiftShown:
            return "the gift of level " + std::to_string(level + 1) + " on screen";
        case What::ResultShown:
            return "the result of level " + std::to_string(level + 1) + " on screen";
    }
    return "?";
}

std::vector<std::string> CompareAfterKill(const StoreState& b, const StoreState& a,
                                          const std::vector<Shown>& shown, int commit) {
    std::vector<std::string> found;
    // Reports a drop only; equal or larger values pass, because the scenario may have added to
    // them before the kill.
    auto back = [&found](const std::string& what, long was, long is) {
        if (is < was)
            found.push_back(what + " went back from " + std::to_string(was) + " to " +
                            std::to_string(is));
    };

    // Nothing the player had before the scenario is lost.
    if (Progress(a) < Progress(b))
        found.push_back("progress went back: mode " + std::to_string(b.mode) + " level " +
                        std::to_string(b.highestLevel) + " became mode " + std::to_string(a.mode) +
                        " level " + std::to_string(a.highestLevel));
    back("the highest level won at the frontier", b.maxStage, a.maxStage);
    back("the longest win streak", b.maxWinStreak, a.maxWinStreak);
    back("the day count", b.userDay, a.userDay);
    back("the collection", b.collected, a.collected);
    back("the rate flag", b.rate, a.rate);
    // A missing entry counts as -1, so losing a level that had 0 stars is still reported.
    for (size_t i = 0; i < b.stars.size(); ++i)
        back("the stars of level " + std::to_string(i + 1), b.stars[i],
             i < a.stars.size() ? a.stars[i] : -1);
    for (size_t i = 0; i < b.bestScores.size(); ++i)
        back("the best score of level " + std::to_string(i + 1), b.bestScores[i],
             i < a.bestScores.size() ? a.bestScores[i] : -1);
    for (game::Booster kind : game::AdventureStocked()) {
        const size_t i = size_t(kind);
        back("the stock of booster " + std::to_string(i), b.adventureStock[i], a.adventureStock[i]);
    }
    if (a.musicVolume != b.musicVolume || a.soundVolume != b.soundVolume || a.vibrate != b.vibrate)
        found.push_back("a setting changed though the player touched none");

    // What one event writes lands whole.
    if (a.mode != 0 && a.highestLevel > int(Played(a)))
        found.push_back("the adventure opens at level " + std::to_string(a.highestLevel + 1) +
                        " but only " + std::to_string(Played(a)) + " levels have a result");
    long gifts = 0;
    // Going from 4 to 5 star entries adds index 4, a gift level, so the total stock must grow by
    // exactly 1; a growth of 0 or 2 is reported.
    for (size_t i = b.stars.size(); i < a.stars.size(); ++i)
        gifts += IsGiftLevel(i) ? 1 : 0;
    const long gained = std::accumulate(a.adventureStock.begin(), a.adventureStock.end(), 0L) -
                        std::accumulate(b.adventureStock.begin(), b.adventureStock.end(), 0L);
    if (gained != gifts)
        found.push_back("the stock grew by " + std::to_string(gained) + " but " +
                        std::to_string(gifts) + " gift levels were won");
    const long wins = long(a.stars.size()) - long(b.stars.size());
    // A reset streak gives a negative difference and passes. With one new star entry, a streak
    // going from 2 to 3 passes and from 2 to 4 does not.
    if (a.winStreak - b.winStreak > wins)
        found.push_back("the win streak grew by " + std::to_string(a.winStreak - b.winStreak) +
                        " but " + std::to_string(wins) + " levels were won");

    // Nothing the screen already showed as done is missing.
    for (const Shown& s : shown) {
        // For a kill at commit 5, a sight with 4 landed is checked, since commits 1 to 4 are in
        // the store on either side of the kill; one with 5 may rest on commit 5 itself and is
        // skipped.
        if (s.landed >= commit)
            continue;
        std::string missing;
        const size_t level = size_t(s.level);
        switch (s.what) {
            case Shown::What::TutorialLevelOpened:
                // Index 2 on screen means index 1 was won: highestLevel must be at least 1 and
                // currentLevel at least 2. A store already out of the tutorial passes.
                if (a.mode == 0 && (a.highestLevel < s.level - 1 || a.currentLevel < s.level))
                    missing = "the tutorial resumes before it";
                break;
            case Shown::What::TutorialDone:
                if (a.mode == 0)
                    missing = "the tutorial is not finished";
                break;
            case Shown::What::AdventureOpened:
                if (a.mode != 1 || a.currentLevel < s.level)
                    missing = "the store would open mode " + std::to_string(a.mode) + " level " +
                              std::to_string(a.currentLevel + 1);
                break;
            case Shown::What::GiftShown:
            case Shown::What::ResultShown:
                // Only the first failing test is named, and each list's size is tested before it
                // is indexed. With index 4 won, highestLevel must be at least 5.
                if (a.stars.size() <= level || a.stars[level] < s.stars)
                    missing = "its stars are not stored";
                else if (a.bestScores.size() <= level || a.bestScores[level] < s.score)
                    missing = "its score is not stored";
                else if (a.highestLevel <= s.level)
                    missing = "play opens level " + std::to_string(a.highestLevel + 1) + " again";
                break;
        }
        if (!missing.empty())
            found.push_back("after " + s.Name() + ": " + missing);
    }
    return found;
}

}  // namespace tools
