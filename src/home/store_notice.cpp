/*
 * Chooses the words for a saved-progress store that did not open normally and puts them into the
 * notice's popup. For is a pure mapping from status to Words, SetWords copies those into the two
 * text widgets, and ShowPopup and ButtonOk handle showing and answering. An opened store yields
 * empty Words, so a caller can tell from them that there is nothing to say.
 */
#include "home/store_notice.h"

#include "ui_kit/pop_in.h"

namespace game {
namespace {

// The folder and the file on lines of their own, so a long path still reads at a fair size.
std::string TwoLines(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A bare name, or a file directly under the root such as "/save", has no folder worth a line
    // and stays whole. "/a/b/save" becomes "/a/b/" and "save", the slash staying with the folder.
    if (slash == std::string::npos || slash == 0)
        return path;
    return path.substr(0, slash + 1) + "\n" + path.substr(slash + 1);
}

}  // namespace

StoreNotice::Words StoreNotice::For(const platform::StoreStatus& status) {
    switch (status.start) {
        case platform::StoreStart::SetAside:
            // Only this case shows `aside`, the place the old file was kept; the other two notices
            // point to `file`.
            return {
                "Your saved progress could not be read, so the game has started afresh. The "
                "old file was kept here:",
                TwoLines(status.aside)};
        case platform::StoreStart::Unreadable:
            return {
                "Your saved progress cannot be opened right now, so this session starts "
                "afresh and nothing of it will be saved. Your file is untouched, and the game "
                "will try it again next time:",
                TwoLines(status.file)};
        case platform::StoreStart::NotSaved:
            return {
                "Your progress cannot be saved right now: nothing you do in this session "
                "will be kept. Your saved file is untouched:",
                TwoLines(status.file)};
        // With no default label, a compiler can warn when a new StoreStart value has no words
        // here.
        case platform::StoreStart::Opened:
            break;
    }
    return {};
}

void StoreNotice::ShowPopup() {
    PopIn(frame);
}

void StoreNotice::SetWords(const Words& words) {
    // Either text may be left unset; the other is still filled.
    if (txtMessage)
        txtMessage->SetText(words.message);
    if (txtWhere)
        txtWhere->SetText(words.where);
}

void StoreNotice::ButtonOk() {
    // Calling an empty std::function would throw, so an unbound button does nothing.
    if (onButtonOk)
        onButtonOk();
}

}  // namespace game
