/*
 * Lays the level buttons out as pages of a grid and keeps only those near the view active.
 * Initialized stores the data and SetItemsMap rebuilds the buttons from the pool, opens the page
 * of the highest level and trims the active range. From then on Update follows the scroll through
 * ActivateNearPages, which compares the wanted page range with the stored one. A tap goes from the
 * button to the popup's OnItemClicked with the level's index.
 */
#include "home/level_select.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ui_kit/pop_in.h"

namespace game {

void LevelSelect::Initialized(float scale, int highest, std::vector<ItemMapInfo> entries,
                              std::function<void(int)> onItemClicked) {
    canvasScale = scale;
    highestLevel = highest;
    lstMap = std::move(entries);
    OnItemClicked = std::move(onItemClicked);
    SetItemsMap();
}

void LevelSelect::SetItemsMap() {
    for (ItemsButton* b : buttons_)
        itemMapTemplate->Release(&b->Object());
    buttons_.clear();
    // Rounds up: 45 entries make 3 pages. An empty map still has one, so the indicator can read "1
    // / 1".
    const int pageCount = std::max(1, (int(lstMap.size()) + kPerPage - 1) / kPerPage);
    if (pages) {
        const float pageWidth = pages->Object().Size().x;
        itemMapContent->SetSize({pageWidth * float(pageCount), itemMapContent->Size().y});
        pages->pageCount = pageCount;
    }
    for (size_t i = 0; i < lstMap.size(); ++i) {
        engine::GameObject* object = itemMapTemplate->Get(itemMapContent);
        // Named by level, so scripts and tests can reach each button by its path.
        object->SetName("Level" + std::to_string(i + 1));
        auto* item = object->GetComponent<ItemsButton>();
        item->SetItemInfo(lstMap[i], int(i), itemMapContent, canvasScale);
        Place(*object, int(i));
        // Id is read at the tap, and the handler is looked up then too, so replacing OnItemClicked
        // needs no rebuild.
        item->OnItemClicked = [this, item] {
            if (OnItemClicked)
                OnItemClicked(item->Id);
        };
        // Comes after SetItemInfo, which would put the normal background back.
        if (int(i) == highestLevel)
            item->ChangeBGCurrentLevel();
        buttons_.push_back(item);
    }
    // Open on the page that holds the level to play next.
    if (pages) {
        pages->ChangePage(std::clamp(highestLevel, 0, int(lstMap.size())) / kPerPage, false);
        ShowPage(pages->CurrentPage());
    }
    // Every button came out of the pool active.
    firstActive_ = 0;
    // Records the full range, 0 to 2 for 45 buttons, so the call below sees a difference and
    // switches the far pages off. No buttons give -1, an empty range.
    lastActive_ = int(buttons_.size() + kPerPage - 1) / kPerPage - 1;
    ActivateNearPages();
}

void LevelSelect::Update() {
    ActivateNearPages();
}

void LevelSelect::ActivateNearPages() {
    if (!pages || buttons_.empty())
        return;
    const int pageCount = int(buttons_.size() + kPerPage - 1) / kPerPage;
    int first = 0;
    int last = pageCount - 1;
    if (pagesAround >= 0) {
        // The scroll updates after this in a frame, so the content may move once more before it
        // is drawn: only towards the current page, as a slide does (a drag has moved it already).
        const float progress = pages->PageProgress();
        const int current = pages->CurrentPage();
        // With pagesAround 1, progress 1.3 and current page 1, this keeps pages 0 to 3: floor 1
        // less one, and ceiling 2 plus one, cut to the pages there are.
        first = std::max(first, std::min(int(std::floor(progress)), current) - pagesAround);
        last = std::min(last, std::max(int(std::ceil(progress)), current) + pagesAround);
    }
    // Most scroll steps stay within the same range, so the pass over all buttons is skipped.
    if (first == firstActive_ && last == lastActive_)
        return;
    for (size_t i = 0; i < buttons_.size(); ++i) {
        const int page = int(i) / kPerPage;
        buttons_[i]->Object().SetActive(page >= first && page <= last);
    }
    firstActive_ = first;
    lastActive_ = last;
}

void LevelSelect::ShowPage(int page) {
    const int count = pages ? pages->pageCount : 1;
    if (pageText)
        pageText->SetText(std::to_string(page + 1) + " / " + std::to_string(count));
    if (buttonPrevious)
        buttonPrevious->interactable = page > 0;
    if (buttonNext)
        buttonNext->interactable = page + 1 < count;
}

void LevelSelect::Place(engine::GameObject& button, int index) const {
    // Index 27 falls on page 1, row 1, column 3. On a page 1000 wide with the default cells, left
    // is 60 and the button's centre lies at x 1000 + 60 + 770 = 1830, y -375.
    const int page = index / kPerPage;
    const int row = (index % kPerPage) / kColumns;
    const int column = index % kColumns;
    const float pageWidth = pages ? pages->Object().Size().x : cellSize.x * kColumns;
    const float left = (pageWidth - cellSize.x * kColumns) * 0.5f;
    button.SetAnchor({0, 1});
    button.SetPivot({0.5f, 0.5f});
    button.SetAnchoredPosition(
        {float(page) * pageWidth + left + (float(column) + 0.5f) * cellSize.x,
         -(float(row) + 0.5f) * cellSize.y});
}

void LevelSelect::SetTotalStarsOnMap(int number, int total) {
    if (totalStars)
        totalStars->SetText(std::to_string(number) + "/" + std::to_string(total));
}

void LevelSelect::ShowPopup() {
    PopIn(frame);
}

void LevelSelect::ButtonExit() {
    if (onButtonExit)
        onButtonExit();
}

}  // namespace game
