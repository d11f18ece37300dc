/*
 * Plays the scripted taps of the first two levels. Level 0 shuffles until its three lesson cards
 * show three different kinds, then taps them after a short delay; level 1 taps a single card at
 * once. Other levels do nothing.
 */
#include <algorithm>
#include <array>

#include "gameplay/cards.h"
#include "gameplay/run_log.h"

namespace game {
namespace {

// The cards the remove lesson taps, and the one the undo lesson taps.
constexpr std::array<int32_t, 3> kRemoveLessonCards{5, 8, 11};
constexpr int32_t kUndoLessonCard = 12;
// With at least three kinds dealt a shuffle soon gives three kinds; this only bounds a bad asset.
constexpr int kMaxShuffles = 1000;

bool ThreeKinds(const std::vector<Card*>& cards) {
    return cards.size() == 3 && cards[0]->Type != cards[1]->Type &&
           cards[0]->Type != cards[2]->Type && cards[1]->Type != cards[2]->Type;
}

}  // namespace

void Cards::GetCardsForTutorial(int level) {
    if (level == 0) {
        // The lesson is logged ahead of the shuffles and taps that it causes.
        if (RunLog* log = GetRuntime().FindSystem<RunLog>())
            log->Add(rules::MoveKind::Lesson, GetRuntime().Clock().time);
        auto collect = [this] {
            std::vector<Card*> picked;
            for (Card* card : lstCard) {
                if (std::find(kRemoveLessonCards.begin(), kRemoveLessonCards.end(), card->Id) !=
                    kRemoveLessonCards.end())
                    picked.push_back(card);
            }
            return picked;
        };
        std::vector<Card*> picked = collect();
        // If a lesson card is absent, ThreeKinds cannot hold, so the size test avoids pointless
        // shuffling; the cards that were found are still tapped.
        for (int i = 0; picked.size() == 3 && !ThreeKinds(picked) && i < kMaxShuffles; ++i) {
            Shuffle();
            picked = collect();
        }
        // Each card gets its own routine, so the delays run side by side and this function returns
        // before the taps.
        for (Card* card : picked)
            StartRoutine(OnClickCardTutorial(card));
        return;
    }
    if (level == 1) {
        auto it = std::find_if(lstCard.begin(), lstCard.end(),
                               [](const Card* c) { return c->Id == kUndoLessonCard; });
        if (it != lstCard.end() && (*it)->onClick)
            (*it)->onClick((*it)->Id, *it);
    }
}

engine::Routine Cards::OnClickCardTutorial(Card* card) {
    co_await engine::Seconds(0.1);
    if (card->onClick)
        card->onClick(card->Id, card);
}

}  // namespace game
