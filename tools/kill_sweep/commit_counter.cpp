/*
 * Passes writes on to the inner store and numbers the points where they become one commit. The
 * setters go through Write, which commits at once or, inside a group, only notes the key for the
 * outermost EndGroup. Commit fixes the order a kill is measured by: number, land, report.
 */
#include "kill_sweep/commit_counter.h"

#include <signal.h>
#include <unistd.h>

namespace tools {

void CommitCounter::KillAt(int commit, Kill when,
                           std::function<void(const std::vector<std::string>&)> onKill) {
    killAt_ = commit;
    when_ = when;
    onKill_ = std::move(onKill);
}

void CommitCounter::Die(const std::vector<std::string>& keys) {
    if (onKill_)
        onKill_(keys);
    raise(SIGKILL);
    // raise may return as far as the compiler knows; _exit keeps the noreturn promise, with 137 =
    // 128 + 9, the shell's status for SIGKILL.
    _exit(137);
}

void CommitCounter::Commit(std::vector<std::string> keys, const std::function<void()>& land) {
    const int number = ++started_;
    if (number == killAt_ && when_ == Kill::Before)
        Die(keys);
    land();
    // Set before onCommit, so a callback that reads Landed counts this commit too.
    landed_ = number;
    if (number == killAt_ && when_ == Kill::After)
        Die(keys);
    if (onCommit)
        onCommit(number, keys);
}

void CommitCounter::Write(std::string_view key, const std::function<void()>& write) {
    if (depth_ > 0) {
        write();
        pending_.emplace_back(key);
        return;
    }
    Commit({std::string(key)}, write);
}

void CommitCounter::SetInt(std::string_view key, int value) {
    Write(key, [&] { inner_.SetInt(key, value); });
}

void CommitCounter::SetFloat(std::string_view key, float value) {
    Write(key, [&] { inner_.SetFloat(key, value); });
}

void CommitCounter::SetString(std::string_view key, std::string_view value) {
    Write(key, [&] { inner_.SetString(key, value); });
}

void CommitCounter::RemoveAll() {
    // Read before the removal, since afterwards the keys can no longer be listed.
    std::vector<std::string> keys;
    for (const Entry& e : inner_.AllEntries())
        keys.push_back(e.key);
    if (depth_ > 0) {
        inner_.RemoveAll();
        pending_.insert(pending_.end(), keys.begin(), keys.end());
        return;
    }
    Commit(std::move(keys), [&] { inner_.RemoveAll(); });
}

void CommitCounter::BeginGroup() {
    if (depth_++ == 0)
        pending_.clear();
    inner_.BeginGroup();
}

void CommitCounter::EndGroup() {
    if (depth_ == 0)
        return;
    // Nested and empty groups still end in the inner store to keep its nesting balanced, but take
    // no number.
    if (--depth_ > 0 || pending_.empty()) {
        inner_.EndGroup();
        return;
    }
    std::vector<std::string> keys = std::move(pending_);
    pending_.clear();
    Commit(std::move(keys), [this] { inner_.EndGroup(); });
}

}  // namespace tools
