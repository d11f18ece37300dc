#include "home/store_notice.h"

#include "ui_kit/pop_in.h"

namespace game {

std::string StoreNotice::MessageFor(const platform::StoreStatus& status) {
    switch (status.start) {
        case platform::StoreStart::SetAside:
            return "Your saved progress could not be read, so the game has started afresh. The "
                   "old file was kept here:\n" +
                   status.aside;
        case platform::StoreStart::Unreadable:
            return "Your saved progress cannot be opened right now, so this session starts "
                   "afresh and nothing of it will be saved. Your file is untouched, and the game "
                   "will try it again next time:\n" +
                   status.file;
        case platform::StoreStart::NotSaved:
            return "Your progress cannot be saved right now: nothing you do in this session will "
                   "be kept. Your saved file is untouched:\n" +
                   status.file;
        case platform::StoreStart::Opened:
            break;
    }
    return "";
}

void StoreNotice::ShowPopup() {
    PopIn(frame);
}

void StoreNotice::SetMessage(const std::string& message) {
    if (txtMessage)
        txtMessage->text = message;
}

void StoreNotice::ButtonOk() {
    if (onButtonOk)
        onButtonOk();
}

}  // namespace game
