#include "platform/web/web_page.h"

#include "engine/backend/backend.h"

namespace platform {

void WebPage::SetHidden(bool hidden) {
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    if (hidden) {
        loop_.Suspend();
        // A page in the background may be closed without another word: what the game wrote
        // since the last commit (its analytics) is kept now.
        browser_.FlushStorage();
    } else {
        loop_.Resume();
    }
    if (hooks_.pauseSound)
        hooks_.pauseSound(hidden);
}

bool WebPage::Frame() {
    if (!hidden_) {
        for (int presses = browser_.TakeBackPresses(); presses > 0; --presses) {
            if (hooks_.escape)
                hooks_.escape();
        }
    }
    return loop_.Poll();
}

}  // namespace platform
