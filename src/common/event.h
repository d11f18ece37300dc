/*
 * Lets code register handlers, call them in order and drop them through move-only handles. The
 * event owns its handler list through a shared pointer and each handle holds only a weak one, so a
 * handle that outlives its event finds the list expired and does nothing. Adding returns the
 * handle, and letting that handle go unregisters the handler at once.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace game {

// Keeps one handler registered on an Event; resetting or destroying it removes the handler. It
// may safely outlive the event.
class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<void> state, std::function<void(uint64_t)> remove, uint64_t id)
        : state_(std::move(state)), remove_(std::move(remove)), id_(id) {}
    // The members already have their defaults here, so the Reset inside the assignment finds
    // nothing to remove.
    Subscription(Subscription&& o) noexcept { *this = std::move(o); }
    Subscription& operator=(Subscription&& o) noexcept {
        if (this != &o) {
            Reset();
            state_ = std::move(o.state_);
            remove_ = std::move(o.remove_);
            id_ = o.id_;
            // A moved-from std::function has an unspecified value, so it is cleared by hand;
            // otherwise the source's destructor could remove the handler that now belongs here.
            o.remove_ = nullptr;
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (remove_ && !state_.expired())
            remove_(id_);
        remove_ = nullptr;
        state_.reset();
    }
    bool Active() const { return remove_ && !state_.expired(); }

private:
    std::weak_ptr<void> state_;
    std::function<void(uint64_t)> remove_;
    uint64_t id_ = 0;
};

// A multicast notification: handlers run in the order they were added.
template <typename... Args>
class Event {
public:
    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Add(std::function<void(Args...)> handler) {
        // Ids count up from 1 and are not reused, so an old handle cannot remove a later handler.
        const uint64_t id = ++state_->lastId;
        state_->handlers.emplace_back(id, std::move(handler));
        std::weak_ptr<State> weak = state_;
        return Subscription(
            state_,
            [weak](uint64_t removed) {
                if (auto s = weak.lock())
                    s->Remove(removed);
            },
            id);
    }

    // Calls every handler registered when the raise began; one removed meanwhile is skipped.
    void Raise(Args... args) const {
        // Handlers may add or remove entries while they run, which would invalidate iterators into
        // the live vector, so a copy is walked.
        const auto snapshot = state_->handlers;
        for (const auto& [id, handler] : snapshot) {
            if (state_->Has(id))
                handler(args...);
        }
    }

    size_t ListenerCount() const { return state_->handlers.size(); }

private:
    struct State {
        uint64_t lastId = 0;
        std::vector<std::pair<uint64_t, std::function<void(Args...)>>> handlers;
        void Remove(uint64_t id) {
            std::erase_if(handlers, [id](const auto& h) { return h.first == id; });
        }
        bool Has(uint64_t id) const {
            for (const auto& h : handlers) {
                if (h.first == id)
                    return true;
            }
            return false;
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace game
