/*
 * Passes each write to the inner store and then runs the flush. While a group is open the flush
 * waits, so a group of many writes costs one flush, when the outermost group ends.
 */
#include "platform/web/flushed_preferences.h"

namespace platform {

void FlushedPreferences::Committed() {
    if (groupDepth_ == 0)
        flush_();
}

void FlushedPreferences::SetInt(std::string_view key, int value) {
    inner_.SetInt(key, value);
    Committed();
}

void FlushedPreferences::SetFloat(std::string_view key, float value) {
    inner_.SetFloat(key, value);
    Committed();
}

void FlushedPreferences::SetString(std::string_view key, std::string_view value) {
    inner_.SetString(key, value);
    Committed();
}

void FlushedPreferences::RemoveAll() {
    inner_.RemoveAll();
    Committed();
}

void FlushedPreferences::Save() {
    inner_.Save();
    Committed();
}

void FlushedPreferences::BeginGroup() {
    groupDepth_++;
    inner_.BeginGroup();
}

void FlushedPreferences::EndGroup() {
    // The inner store ends its group before the flush, so the flush comes after the commit it must
    // carry.
    inner_.EndGroup();
    // An end without a beginning is the inner store's to judge; it commits nothing here.
    if (groupDepth_ > 0 && --groupDepth_ == 0)
        flush_();
}

}  // namespace platform
