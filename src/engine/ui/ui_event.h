#pragma once

#include <functional>
#include <vector>

namespace engine {

// A multicast notification of a widget (value changed, submit, page changed).
template <typename... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    bool Empty() const { return listeners_.empty(); }
    // Calls every listener; a listener may add or clear listeners while this runs.
    void Invoke(Args... args) const {
        if (listeners_.empty())
            return;
        const std::vector<Listener> snapshot = listeners_;
        for (const Listener& l : snapshot)
            l(args...);
    }

private:
    std::vector<Listener> listeners_;
};

}  // namespace engine
