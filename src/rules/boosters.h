#pragma once

#include "rules/types.h"

namespace rules {

// How each mode pays for a booster button. The tutorial's are free; Adventure spends one of the
// stock; Rank uses the one a rewarded video gave, once per ranked run.
inline bool CanPay(GameMode mode, const Stock& stock, Booster b) {
    switch (mode) {
        case GameMode::Tutorial:
            return true;
        case GameMode::Adventure:
            return stock[size_t(b)] >= 1;
        case GameMode::Rank:
            return stock[size_t(b)] == 1;
    }
    return false;
}

// Settles the stock for a booster that took effect. The extra slot costs nothing: it comes from
// a rewarded video and applies at once.
inline void Pay(GameMode mode, Stock& stock, Booster b) {
    if (b == Booster::slot)
        return;
    if (mode == GameMode::Adventure)
        stock[size_t(b)] -= 1;
    else if (mode == GameMode::Rank)
        stock[size_t(b)] += 1;
}

// A rewarded video's booster joins the stock (the extra slot applies instead).
inline void Grant(Stock& stock, Booster b) {
    stock[size_t(b)] += 1;
}

// The return slots below the pile: Rank has three, the other modes two groups of three.
inline int ReturnSlotCount(GameMode mode) {
    return mode == GameMode::Rank ? 3 : 6;
}

// The first return slot of the next remove: always 0 in Rank; the other modes alternate
// between the groups starting at 0 and 3, kept in `nextGroup`.
inline int FirstReturnSlot(GameMode mode, int& nextGroup) {
    if (mode == GameMode::Rank)
        return 0;
    const int first = nextGroup;
    nextGroup = nextGroup == 0 ? 3 : 0;
    return first;
}

// Cards a remove sends back at most.
inline constexpr int kRemoveCount = 3;

// A ranked run that owns the extra slot has it from the start of each level.
inline bool StartsWithSlot(GameMode mode, const Stock& stock) {
    return mode == GameMode::Rank && stock[size_t(Booster::slot)] > 0;
}

}  // namespace rules
