#include "gameplay/hint_choice.h"

#include <unordered_map>
#include <utility>

#include "levels/greedy.h"
#include "levels/solver.h"
#include "rules/pile.h"

namespace game {

HintChoice ChooseHintCard(const HintState& state, int64_t nodeLimit) {
    // The solver starts from an empty tray, so the tray's cards go first as a forced chain: the
    // first lies on the second and so on, and the last lies on every free card. Tapping them
    // refills the tray as it is (it never holds three of a kind), and then the board is free.
    const int inTray = int(state.trayKinds.size());
    const int n = inTray + int(state.cards.size());
    std::unordered_map<int, int> indexOf;
    for (size_t i = 0; i < state.cards.size(); ++i)
        indexOf[state.cards[i].id] = inTray + int(i);

    std::vector<std::vector<int>> children(static_cast<size_t>(n));
    std::vector<int> parentCount(size_t(n), 0);
    std::vector<int> roots;
    std::vector<int> kinds(size_t(n), 0);
    for (int i = 0; i < inTray; ++i) {
        kinds[size_t(i)] = state.trayKinds[size_t(i)];
        parentCount[size_t(i)] = i == 0 ? 0 : 1;
        if (i + 1 < inTray)
            children[size_t(i)].push_back(i + 1);
    }
    std::vector<levels::FreeCard> freeCards;
    for (size_t i = 0; i < state.cards.size(); ++i) {
        const HintState::BoardCard& card = state.cards[i];
        const int index = inTray + int(i);
        kinds[size_t(index)] = card.kind;
        parentCount[size_t(index)] = card.coveredBy;
        int frees = 0;
        for (int under : card.liesOn) {
            const auto found = indexOf.find(under);
            if (found == indexOf.end())
                continue;
            children[size_t(index)].push_back(found->second);
            frees += state.cards[size_t(found->second - inTray)].coveredBy == 1;
        }
        if (card.coveredBy != 0)
            continue;
        freeCards.push_back({card.id, card.kind, frees});
        if (inTray > 0) {
            children[size_t(inTray - 1)].push_back(index);
            parentCount[size_t(index)] = 1;
        } else {
            roots.push_back(index);
        }
    }
    if (freeCards.empty())
        return {};
    if (inTray > 0)
        roots.push_back(0);

    const levels::SolveResult solved =
        levels::SolveDeal(rules::Pile(children, std::move(parentCount), std::move(roots)), kinds,
                          {state.capacity, nodeLimit});
    if (solved.outcome == levels::Outcome::Win && int(solved.line.size()) > inTray)
        return {state.cards[size_t(solved.line[size_t(inTray)] - inTray)].id, true, solved.nodes};
    return {levels::ChooseGreedyCard(freeCards, state.trayKinds), false, solved.nodes};
}

}  // namespace game
