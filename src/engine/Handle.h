#pragma once

#include <concepts>
#include <cstddef>
#include <memory>

namespace volix::engine {

// Base of everything a Handle can observe. The token is shared with the handles; the engine
// drops it when the object is destroyed, so every handle reads null from then on.
class Trackable {
public:
    Trackable() : token_(std::make_shared<char>(0)) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() = default;

    const std::shared_ptr<char>& LifeToken() const { return token_; }

protected:
    void ExpireHandles() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

// A weak reference to a scene object or component: reads as null once its target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {
        if (target != nullptr && target->LifeToken()) {
            token_ = target->LifeToken();
            target_ = target;
        }
    }
    Handle(T& target) : Handle(&target) {}
    template <class U>
    requires std::convertible_to<U*, T*> Handle(const Handle<U>& other)
        : Handle(static_cast<T*>(other.Get())) {}

    T* Get() const { return token_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() {
        token_.reset();
        target_ = nullptr;
    }

    // A handle to the same target as another type, or null when it is not one.
    template <class U>
    Handle<U> Cast() const {
        return Handle<U>(dynamic_cast<U*>(Get()));
    }

    friend bool operator==(const Handle& a, const Handle& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Handle& a, const T* b) { return a.Get() == b; }

private:
    std::weak_ptr<char> token_;
    T* target_ = nullptr;
};

}  // namespace volix::engine
