#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

// One player of the leaderboard.
struct ItemUser {
    int idUser = 0;
    std::string name;
    int point = 0;
    // The board's rank; 0 ranks by place in the list.
    int rank = 0;
    // The player's own entry.
    bool mine = false;
};

// A leaderboard row: medal, rank, name and points.
class ItemsTopPlayer : public engine::Component {
public:
    engine::Image* imgTop = nullptr;
    engine::Text* numberTop = nullptr;
    engine::Text* nameUser = nullptr;
    engine::Text* point = nullptr;
    // The row's card: warmer on the medal rows.
    engine::Image* card = nullptr;
    engine::Sprite cardNormal;
    engine::Sprite cardMedal;
    engine::Sprite cardMine;

    // A null medal hides the medal image.
    void SetItemDetailsInfomation(int rank, const std::string& name, int points,
                                  const engine::Sprite* medal);
    // The player's own row stands out whatever its rank.
    void SetMine(bool mine);
    bool Mine() const { return mine_; }

private:
    bool mine_ = false;
    const engine::Sprite* medal_ = nullptr;
};

}  // namespace game
