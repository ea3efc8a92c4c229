#pragma once

#include <functional>
#include <vector>

namespace volix::ui {

// Handlers of one event. `Set` (or `=`) binds and replaces every earlier handler; `Add` (or `+=`)
// chains one more. Handlers added or removed while it fires take effect next time.
template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;
    void Set(Fn fn) {
        handlers_.clear();
        if (fn) handlers_.push_back(std::move(fn));
    }
    void Add(Fn fn) {
        if (fn) handlers_.push_back(std::move(fn));
    }
    void Clear() { handlers_.clear(); }
    bool Empty() const { return handlers_.empty(); }
    size_t Count() const { return handlers_.size(); }
    Event& operator=(Fn fn) {
        Set(std::move(fn));
        return *this;
    }
    Event& operator+=(Fn fn) {
        Add(std::move(fn));
        return *this;
    }
    void Invoke(Args... args) const {
        std::vector<Fn> copy = handlers_;
        for (const Fn& fn : copy) fn(args...);
    }

private:
    std::vector<Fn> handlers_;
};

}  // namespace volix::ui
