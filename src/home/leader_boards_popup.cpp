#include "home/leader_boards_popup.h"

#include <algorithm>

#include "ui_kit/pop_in.h"

namespace game {

void LeaderBoardsPopup::OnInit(std::vector<ItemUser> users) {
    lstUser = std::move(users);
    maxTop = std::min(int(lstUser.size()), kMaxTop);
}

void LeaderBoardsPopup::SetInfoItemsTopUsers() {
    for (ItemsTopPlayer* row : rows_)
        userTemplate->Release(&row->Object());
    rows_.clear();
    for (int i = 0; i < maxTop; ++i) {
        engine::GameObject* object = userTemplate->Get(listContent);
        object->SetAnchors({0, 1}, {1, 1});
        object->SetPivot({0.5f, 1});
        object->SetAnchoredPosition({0, -float(i) * rowHeight});
        auto* row = object->GetComponent<ItemsTopPlayer>();
        const ItemUser& user = lstUser[size_t(i)];
        row->SetItemDetailsInfomation(i + 1, user.name, user.point,
                                      i < 3 ? &spriteTop[size_t(i)] : nullptr);
        rows_.push_back(row);
    }
    if (listContent) {
        listContent->SetSize({listContent->Size().x, std::max(1.0f, float(maxTop) * rowHeight)});
    }
    if (emptyState)
        emptyState->SetActive(maxTop == 0);
    FitFrame();
}

void LeaderBoardsPopup::FitFrame() {
    if (!frame)
        return;
    const float room = std::max(0.0f, Object().Size().y - frameTop - frameBottom);
    const float rows = float(rows_.size()) * rowHeight + framePadding;
    const float height = rows_.empty() ? room : std::min(room, rows);
    if (frame->Size().y != height)
        frame->SetSize({frame->Size().x, height});
}

void LeaderBoardsPopup::ShowPopup() {
    PopIn(frame);
}

void LeaderBoardsPopup::ButtonExit() {
    if (onButtonExit)
        onButtonExit();
}

void LeaderBoardsPopup::ButtonGift() {
    if (onButtonGift)
        onButtonGift();
}

}  // namespace game
