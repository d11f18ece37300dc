/*
 * Shows the device's runs, a loading state or a world board in one panel, with rows taken from a
 * pool. The three Show methods share one order: the state is set, LayOutHead fixes frameTop, the
 * list and own row are stored, and SetInfoItemsTopUsers builds the rows. That build ends in
 * FitFrame, which needs both frameTop and the row count. Update refits the panel and turns the
 * loading icon.
 */
#include "home/leader_boards_popup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "ui_kit/pop_in.h"

namespace game {

void LeaderBoardsPopup::OnInit(std::vector<ItemUser> users) {
    lstUser = std::move(users);
    // 250 users give 100 rows, 7 give 7 and an empty list gives none.
    maxTop = std::min(int(lstUser.size()), kMaxTop);
}

void LeaderBoardsPopup::SetInfoItemsTopUsers() {
    for (ItemsTopPlayer* row : rows_)
        userTemplate->Release(&row->Object());
    rows_.clear();
    // Serves the list rows and the player's own row alike. A row hangs from its parent's top edge,
    // so y grows downwards and is negated.
    auto place = [this](const ItemUser& user, int place, float y,
                        engine::GameObject* parent) {
        engine::GameObject* object = userTemplate->Get(parent);
        object->SetAnchors({0, 1}, {1, 1});
        object->SetPivot({0.5f, 1});
        object->SetAnchoredPosition({0, -y});
        auto* row = object->GetComponent<ItemsTopPlayer>();
        // Without a rank the place decides: place 0 becomes rank 1, and an own row below 100
        // others becomes 101.
        const int rank = user.rank > 0 ? user.rank : place + 1;
        row->SetItemDetailsInfomation(rank, user.name, user.point,
                                      rank <= 3 ? &spriteTop[size_t(rank - 1)] : nullptr);
        // Has to follow the details, which clear the mark.
        row->SetMine(user.mine);
        rows_.push_back(row);
    };
    for (int i = 0; i < maxTop; ++i)
        place(lstUser[size_t(i)], i, float(i) * rowHeight, listContent);
    float height = float(maxTop) * rowHeight;
    // Below the list rather than at its end, so a long board needs no scroll to find it.
    const bool pinned = ownRow && ownArea && listView;
    if (pinned) {
        place(*ownRow, maxTop, 0, ownArea);
    } else if (ownRow) {
        // With no separate area the own row ends the scrolled content: below 100 rows of 150 it
        // sits at 15040, and the height grows to 15190.
        place(*ownRow, maxTop, height + ownRowGap, listContent);
        height += ownRowGap + rowHeight;
    }
    if (ownArea)
        ownArea->SetActive(pinned);
    // A pinned own row raises the list's lower edge from 30 to 220 by the default sizes, leaving
    // its gap and height free below.
    if (listView)
        listView->SetOffsets({listSide, listInset + (pinned ? ownRowGap + rowHeight : 0.0f)},
                             {-listSide, -listInset});
    if (listContent)
        listContent->SetSize({listContent->Size().x, std::max(1.0f, height)});
    // While loading, no rows means no answer yet, so the empty message stays hidden.
    if (emptyState)
        emptyState->SetActive(rows_.empty() && showing_ != Showing::Loading);
    FitFrame();
}

void LeaderBoardsPopup::LayOutHead(bool world, int chosen, const std::string& line) {
    if (boardSwitch)
        boardSwitch->SetActive(world);
    for (int i = 0; i < 2; ++i) {
        if (switchHighlights[size_t(i)])
            switchHighlights[size_t(i)]->SetActive(i == chosen);
        if (switchLabels[size_t(i)])
            switchLabels[size_t(i)]->SetColor(i == chosen ? switchOn : switchOff);
    }
    // By the default sizes a world board's line starts at 215 + 96 + 14 = 325 and its panel at 325
    // + 56 + 14 = 395. A local board with a line starts its panel at 285.
    float top = world ? switchTop + switchHeight + lineGap : lineTop;
    if (lineArea) {
        lineArea->SetActive(!line.empty());
        lineArea->SetAnchoredPosition({lineArea->rect.anchoredPosition.x, -top});
    }
    if (boardLine && boardLine->text != line)
        boardLine->SetText(line);
    if (!line.empty())
        top += lineHeight;
    frameTop = top + lineGap;
    if (frame)
        frame->SetAnchoredPosition({frame->rect.anchoredPosition.x, -frameTop});
}

void LeaderBoardsPopup::ShowLocal(std::vector<ItemUser> users, const std::string& line) {
    showing_ = Showing::Local;
    LayOutHead(false, kAllTime, line);
    if (loadingState)
        loadingState->SetActive(false);
    // Has to go before the rows are built, or the own row of an earlier world board would appear
    // here.
    ownRow.reset();
    OnInit(std::move(users));
    SetInfoItemsTopUsers();
}

void LeaderBoardsPopup::ShowLoading(int chosen, const std::string& line) {
    showing_ = Showing::Loading;
    LayOutHead(true, chosen, line);
    if (loadingState)
        loadingState->SetActive(true);
    ownRow.reset();
    OnInit({});
    SetInfoItemsTopUsers();
}

void LeaderBoardsPopup::ShowWorld(int chosen, std::vector<ItemUser> top,
                                  std::optional<ItemUser> own, const std::string& line) {
    showing_ = Showing::World;
    LayOutHead(true, chosen, line);
    if (loadingState)
        loadingState->SetActive(false);
    OnInit(std::move(top));
    ownRow = std::move(own);
    SetInfoItemsTopUsers();
}

void LeaderBoardsPopup::FitFrame() {
    if (!frame)
        return;
    const float room = std::max(0.0f, Object().Size().y - frameTop - frameBottom);
    // The own row is already counted in rows_, so only its gap is added: four top rows and an own
    // row need 5 * 150 + 60 + 40 = 850.
    float rows = float(rows_.size()) * rowHeight + framePadding;
    if (ownRow)
        rows += ownRowGap;
    const float height = rows_.empty() ? room : std::min(room, rows);
    // This runs on every update, so the size is set only when it differs.
    if (frame->Size().y != height)
        frame->SetSize({frame->Size().x, height});
}

void LeaderBoardsPopup::Update() {
    FitFrame();
    if (showing_ == Showing::Loading && loadingIcon && loadingIcon->ActiveInHierarchy()) {
        // A turn every two seconds, so a slow answer never looks like a frozen screen.
        turn_ = std::fmod(turn_ + 180.0f * float(GetRuntime().Clock().unscaledDeltaTime), 360.0f);
        loadingIcon->SetLocalRotation(-turn_);
        GetRuntime().RequestFrame();
    }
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

void LeaderBoardsPopup::ButtonBoard(int which) {
    if (onBoardChosen)
        onBoardChosen(which);
}

}  // namespace game
