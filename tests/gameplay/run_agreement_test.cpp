/*
 * Plays real levels with a scripted player and checks that each recorded run, replayed by the
 * rules alone, gives the same figures as the game did. For each case Open starts a fresh game with
 * run recording on, Play taps cards and fires the case's booster and popup acts until the attempt
 * ends, and the test then reads the attempts kept in RunLog. Each run passes through its text form
 * before the replay. Totals over the whole table make sure that wins, losses and every booster
 * were really exercised.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "gameplay/game_assets.h"
#include "gameplay/game_fixture.h"
#include "gameplay/game_scene_builder.h"
#include "gameplay/revive.h"
#include "gameplay/run_log.h"
#include "levels/board.h"
#include "levels/greedy.h"
#include "rules/replay.h"

namespace game {
namespace {

// What the scripted player does before a tap of the given number.
enum class Act { Undo, Remove, Shuffle, Slot, Hint, Settings, LookAtOffer, Claim };

// One row of the table, filled by position, so the order of the fields matters: a row that sets
// only claim must still spell out careless, acts and revive before it.
struct Case {
    const char* what;
    GameMode mode;
    int level;
    uint64_t seed;
    // Makes pairs and starts kinds rather than clear a triple, and so fills the tray.
    bool careless = false;
    // Keyed by the number of taps already made, so 0 means before the first tap. The acts of one
    // entry run in the order listed, as in a claim followed by the use of what was claimed.
    std::map<int, std::vector<Act>> acts = {};
    // Revives a lost adventure level with an ad.
    bool revive = false;
    // The booster that both Claim and LookAtOffer ask for; rows without those acts ignore it.
    Booster claim = Booster::remove;
};

// The shipped game on the fake platform, its attempts recorded as runs.
class RunAgreementTest : public ::testing::Test {
protected:
    // Replaced by Open for each case, so stock, random state and recorded attempts start anew. It
    // is null until the first Open.
    std::unique_ptr<GameFixture> f;

    GameController& Ctl() { return f->Controller(); }
    // The game time the running attempt started at; -1 once the scene has gone.
    double Running() {
        // The start time doubles as the attempt's identity: Play compares it with the value it
        // began with, and a restart or a closed scene makes the two differ. The scene is looked up
        // on each call because it may have gone since the last one.
        engine::GameObject* scene = f->game.driver.Find("Game");
        GameController* ctl = scene ? scene->GetComponent<GameController>() : nullptr;
        return ctl ? ctl->startTime : -1.0;
    }
    // Reports the first requested ad as loaded, and does nothing when no ad was requested.
    void AdReady() {
        const auto& requests = f->game.fake.ads.loadRequests;
        if (!requests.empty())
            f->game.fake.ads.DeliverLoaded(requests.front());
    }
    // Plays an ad through to the end in the order displayed, reward received, hidden. A failed
    // assertion here returns from this helper only, not from its caller.
    void WatchAd() {
        const auto& requests = f->game.fake.ads.loadRequests;
        ASSERT_FALSE(requests.empty());
        platform::FakeAdSdk& ads = f->game.fake.ads;
        ads.DeliverDisplayed(requests.front());
        ads.DeliverReceived(requests.front());
        ads.DeliverHidden(requests.front());
    }

    // The order matters: asset paths and the recording flag are set before Boot, the player's
    // state after it, once the service exists. The two frames after LaunchGame let the scene come
    // up before it is looked for.
    void Open(const Case& c) {
        f = std::make_unique<GameFixture>();
        GameAssets& assets = f->game.Runtime().GetSystem<GameAssets>();
        assets.levelRoot = std::string(TILETRAY_ASSET_DIR) + "/levels";
        assets.configPath = std::string(TILETRAY_ASSET_DIR) + "/config/game.json";
        f->game.Runtime().GetSystem<RunLog>().keep = true;
        ASSERT_TRUE(f->game.Boot("Scenes/Entry", 1));
        f->player = f->game.Get<PlayerService>();
        ASSERT_TRUE(f->player);
        f->player->SetCoached();
        f->player->SaveQuantityBoosterAdventure({2, 1, 0, 0, 1});
        // Seeded after Boot and right before the launch, so whatever random numbers booting draws
        // cannot shift the ones the level gets.
        f->game.Runtime().Rng().Seed(c.seed);
        LaunchGame(f->game.Runtime(), c.mode, c.level, "");
        f->game.driver.Frames(2);
        ASSERT_TRUE(f->game.Runtime().Find("Game"));
        AdReady();
    }

    // The card the scripted player taps, or null.
    Card* Pick(bool careless) {
        // The careless player first looks for a free card whose kind is in the tray exactly once,
        // making a pair, then for a kind not there at all. Only when every free card would
        // complete a triple does it fall through to the greedy choice. With Apple once and Dango
        // twice in the tray, a free Apple is taken before a new kind, and a Dango is left alone.
        GameController& c = Ctl();
        const rules::Game& rules = *c.Rules();
        if (careless) {
            for (const int wanted : {1, 0}) {
                for (Card* card : f->FreeCards()) {
                    if (rules.GetTray().CountOf(rules.GetBoard().KindOf(card->Id)) == wanted)
                        return card;
                }
            }
        }
        return c.cards->CardOf(levels::ChooseGreedyCard(rules.GetBoard(), rules.GetTray()));
    }

    // Performs one act through the controller's own button handlers, so the act goes into the
    // recorded run the way a player's would.
    void Do(Act act, const Case& c) {
        switch (act) {
            case Act::Undo:
                Ctl().ButtonUndo();
                break;
            case Act::Remove:
                Ctl().ButtonRemove();
                break;
            case Act::Shuffle:
                Ctl().ButtonShuffle();
                break;
            case Act::Slot:
                Ctl().ButtonSlot();
                break;
            case Act::Hint:
                Ctl().ButtonBooster(Booster::hint);
                break;
            case Act::Settings:
                Ctl().ButtonSettings();
                // The second spent with the settings open is there to show that paused time does
                // not upset the recorded times.
                f->Advance(1.0);
                Ctl().ButtonX();
                break;
            case Act::LookAtOffer:
            case Act::Claim:
                // An empty stock opens the offer, which holds the combo timeline meanwhile.
                if (c.mode == GameMode::Rank)
                    Ctl().ControlRankBooster(c.claim);
                else
                    Ctl().ControlAdventureBooster(c.claim);
                // Long enough for a running combo timeline to drain noticeably if the open offer
                // failed to hold it, which would make the replayed score differ.
                f->Advance(2.5);
                if (act == Act::Claim) {
                    // The ad must be loaded before the claim asks to show it, and is watched only
                    // after the claim.
                    AdReady();
                    Ctl().ButtonClaim(c.claim);
                    WatchAd();
                } else {
                    Ctl().ButtonX();
                }
                break;
        }
    }

    // Plays the case's level to its end, then leaves it.
    void Play(const Case& c) {
        // Irregular gaps, some long enough to let a combo run out.
        const double gaps[] = {0.3, 0.55, 1.2, 0.25, 0.4, 3.1, 0.7, 0.35, 9.0, 0.5};
        // A tutorial level is given half a second and one press of X before the first tap.
        if (c.mode == GameMode::Tutorial) {
            f->Advance(0.5);
            Ctl().ButtonX();
        }
        int taps = 0;
        const double attempt = Running();
        // The 400 steps only bound a game that never ends. The usual ways out are the end of the
        // level, no card to pick, or a new start time, which means that this attempt has been
        // replaced.
        for (int step = 0; step < 400 && Running() == attempt; ++step) {
            if (Ctl().isLevelEnd) {
                // The end of a level is shown with a delay, so the revive popup can be looked for
                // only after a wait. During the wait the game may also move on to another attempt,
                // hence the second comparison of the start time before the view is used.
                f->Advance(2.5);
                if (Running() == attempt && c.revive && Ctl().view->revivePopup &&
                    Ctl().view->revivePopup->Object().ActiveSelf()) {
                    AdReady();
                    Ctl().ButtonRevive();
                    WatchAd();
                    f->Advance(0.5);
                    // A revived attempt keeps its start time, so the loop goes on with the same
                    // tap count and the same script.
                    continue;
                }
                break;
            }
            if (auto it = c.acts.find(taps); it != c.acts.end()) {
                for (Act act : it->second)
                    Do(act, c);
            }
            // An act may itself end the level or the attempt. Going round again lets the checks at
            // the top of the loop deal with it instead of tapping in a finished game.
            if (Running() != attempt || Ctl().isLevelEnd)
                continue;
            // Chosen after the acts, since a shuffle, undo or remove changes which cards are free
            // and what the tray holds.
            Card* card = Pick(c.careless);
            if (!card)
                break;
            ASSERT_TRUE(card->button->TryPress()) << c.what << ", tap " << taps;
            ++taps;
            // The count has already gone up, so the first tap is followed by gaps[1], 0.55 s, and
            // 0.3 s first comes after the tenth. The 9 s gap outlasts the longest combo timeline.
            f->Advance(gaps[size_t(taps) % std::size(gaps)]);
        }
        // Skipped when the scene has already gone, as there is no controller left to ask.
        if (Running() >= 0)
            Ctl().OnButtonQuitToExitGame();
        f->game.driver.Frames(2);
    }
};

// Each case may leave several attempts, for instance when a lost tutorial level starts again, so
// the checks run per attempt and not per case. A mismatch prints the run's text, which is enough
// to replay it by itself.
TEST_F(RunAgreementTest, RecordedRunsReplayToTheFiguresTheGameShowed) {
    using A = Act;
    const Case cases[] = {
        {"tutorial 0", GameMode::Tutorial, 0, 1, false, {{0, {A::Remove}}}},
        {"tutorial 1", GameMode::Tutorial, 1, 2, false, {{0, {A::Undo}}, {5, {A::Undo}}}},
        {"tutorial 2", GameMode::Tutorial, 2, 3, false, {{0, {A::Shuffle}}, {6, {A::Shuffle}}}},
        {"tutorial 3", GameMode::Tutorial, 3, 4, false, {{0, {A::Slot}}, {4, {A::Settings}}}},
        {"tutorial 2, lost", GameMode::Tutorial, 2, 5, true},
        {"adventure 0", GameMode::Adventure, 0, 6},
        {"adventure 4, every booster",
         GameMode::Adventure,
         4,
         7,
         false,
         {{2, {A::Undo}}, {3, {A::Hint}}, {4, {A::Remove}}, {6, {A::Shuffle}}, {8, {A::Remove}}}},
        {"adventure 9, an offer looked at",
         GameMode::Adventure,
         9,
         8,
         false,
         {{3, {A::LookAtOffer}}, {7, {A::Settings}}},
         false,
         Booster::undo},
        {"adventure 14, a claimed undo",
         GameMode::Adventure,
         14,
         9,
         false,
         {{3, {A::Claim, A::Undo}}},
         false,
         Booster::shuffle},
        {"adventure 19, the extra slot",
         GameMode::Adventure,
         19,
         10,
         false,
         {{2, {A::Claim}}},
         false,
         Booster::slot},
        {"adventure 24", GameMode::Adventure, 24, 11},
        {"adventure 29", GameMode::Adventure, 29, 12, false, {{10, {A::Remove, A::Shuffle}}}},
        {"adventure 12, lost", GameMode::Adventure, 12, 13, true},
        {"adventure 20, lost and revived", GameMode::Adventure, 20, 14, true, {}, true},
        {"adventure 33, lost after a remove",
         GameMode::Adventure,
         33,
         15,
         true,
         {{3, {A::Remove}}}},
        {"rank 0", GameMode::Rank, 0, 16, false, {{4, {A::Claim, A::Remove}}}},
        {"rank 1, a claimed hint",
         GameMode::Rank,
         1,
         17,
         false,
         {{3, {A::Claim, A::Hint}}},
         false,
         Booster::hint},
        {"rank 2, the extra slot",
         GameMode::Rank,
         2,
         18,
         false,
         {{1, {A::Claim}}},
         false,
         Booster::slot},
        {"rank 0, lost", GameMode::Rank, 0, 19, true},
        {"rank 3, lost after a shuffle",
         GameMode::Rank,
         3,
         20,
         true,
         {{2, {A::Claim, A::Shuffle}}},
         false,
         Booster::shuffle},
    };
    int attempts = 0;
    int won = 0;
    int lost = 0;
    rules::Stock used{};
    for (const Case& c : cases) {
        Open(c);
        // An assertion that fails inside Open only returns from Open. Without this check Play
        // would go on with a half-built game.
        if (HasFatalFailure())
            return;
        Play(c);
        for (const RunLog::Attempt& a : f->game.Runtime().GetSystem<RunLog>().attempts) {
            // The level is loaded again from the path stored in the run, so the replay shares no
            // state with the game that was played.
            const LevelLoadResult level = LoadLevelFile(a.run.level);
            ASSERT_TRUE(level.level) << c.what << ": " << a.run.level;
            const rules::Pile pile = levels::PileOf(*level.level);
            // Through the text form, as a file would carry it.
            const rules::ParsedRun parsed = rules::ParseRun(rules::WriteRun(a.run));
            ASSERT_TRUE(parsed.run) << parsed.error;
            const rules::ReplayResult r = rules::Replay(pile, *parsed.run);
            // Two separate checks: the replay must accept the run, and its figures must equal
            // those the game ended with.
            EXPECT_TRUE(r.Ok()) << c.what << ": " << r.Describe() << "\n" << WriteRun(a.run);
            EXPECT_EQ(r.figures, a.game) << c.what << "\n  replay: " << r.Describe() << "\n"
                                         << WriteRun(a.run);
            ++attempts;
            // The comparison yields 0 or 1 and is added as such. An attempt that was left counts
            // as neither won nor lost.
            won += a.game.end == rules::End::Won;
            lost += a.game.end == rules::End::Lost;
            for (size_t b = 0; b < used.size(); ++b)
                used[b] += a.game.used[b];
        }
    }
    // The table has twenty rows, so fewer attempts would mean that some case recorded nothing. The
    // lower limits for wins and losses keep the comparison from passing on one kind of ending
    // alone.
    EXPECT_GE(attempts, 20);
    EXPECT_GE(won, 8);
    EXPECT_GE(lost, 5);
    for (size_t b = 0; b < used.size(); ++b)
        EXPECT_GT(used[b], 0) << "booster " << b << " was never used";
}

}  // namespace
}  // namespace game
