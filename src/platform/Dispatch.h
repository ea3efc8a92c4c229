#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace volix::platform {

// Completions of platform work wait here until the per-frame poll hands them to the game on the
// main thread. A callback posted while draining runs on the next poll, so a callback that posts
// again cannot keep one frame busy forever.
class MainThreadQueue {
public:
    void Post(std::function<void()> callback) { pending_.push_back(std::move(callback)); }
    void Drain();
    bool Empty() const { return pending_.empty(); }

private:
    std::vector<std::function<void()>> pending_;
};

using ListenerId = std::uint64_t;

// A list of listeners of one notice. Listeners may be added or removed while the notice is emitted;
// one removed during an emit is not called afterwards, one added during an emit waits for the next.
template <class... Args>
class Signal {
public:
    ListenerId Add(std::function<void(Args...)> listener) {
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }

    void Remove(ListenerId id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }

    bool Contains(ListenerId id) const {
        for (const Entry& e : listeners_)
            if (e.id == id) return true;
        return false;
    }

    void Clear() { listeners_.clear(); }
    std::size_t Size() const { return listeners_.size(); }

    // A listener that throws is logged; the others still hear the notice.
    void Emit(const char* what, const Args&... args) {
        std::vector<Entry> snapshot = listeners_;
        for (const Entry& entry : snapshot) {
            if (!Contains(entry.id)) continue;
            engine::Engine::Guarded(what, [&] { entry.listener(args...); });
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::function<void(Args...)> listener;
    };

    std::vector<Entry> listeners_;
    ListenerId lastId_ = 0;
};

}  // namespace volix::platform
