#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Handle.h"

namespace volix::engine {

// Anything that can say when it has finished (a web request, a tween, a routine handle) can be
// awaited in a routine; it is polled once per frame.
template <class T>
concept Awaitable = requires(const T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
};

// Waits of a routine. Each resumes the routine in a later frame than the one it was awaited in.
struct Seconds {  // scaled game time: stops while the time scale is 0
    explicit Seconds(double s) : seconds(s) {}
    double seconds;
};
struct RealSeconds {  // real time, for countdowns that run through a pause
    explicit RealSeconds(double s) : seconds(s) {}
    double seconds;
};
struct NextFrame {};
struct FixedStep {};  // after the next fixed time step
struct Until {        // until the predicate holds
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};
struct While {  // as long as the predicate holds
    explicit While(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

namespace detail {

struct Wait {
    enum class Kind { None, Frame, ScaledTime, RealTime, FixedStep, Predicate };
    Kind kind = Kind::None;
    std::int64_t frame = 0;  // frame in which the wait began
    double target = 0;       // time at which a time wait ends
    std::int64_t fixedSteps = 0;
    std::function<bool()> ready;
};

// Arms a wait against the running engine's clock (defined with the engine).
void ArmWait(Wait& wait, Wait::Kind kind, double seconds = 0);
void ReportRoutineException();

struct SuspendNow {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};

struct RoutineStatus;

}  // namespace detail

// A resumable routine: a coroutine returning Routine, started on a host component with
// `host.StartRoutine(MyRoutine())`. Its first segment runs at once; it ends at its end, when
// stopped by handle, or with its host (destroyed or deactivated), and then its locals are destroyed.
// Pass what a routine needs as parameters (they are copied into its frame): a lambda's captures
// are not, and die with the lambda. Hold objects that can die by Handle, not by raw pointer.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using CoHandle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(CoHandle h) noexcept {
            CoHandle parent = h.promise().continuation;
            if (parent) {
                parent.promise().child = nullptr;
                return parent;
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter;

    struct promise_type {
        detail::Wait wait;
        CoHandle child;         // the nested routine this one waits for
        CoHandle continuation;  // the routine that waits for this one

        Routine get_return_object() { return Routine(CoHandle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { detail::ReportRoutineException(); }

        detail::SuspendNow await_transform(Seconds s) {
            detail::ArmWait(wait, detail::Wait::Kind::ScaledTime, s.seconds);
            return {};
        }
        detail::SuspendNow await_transform(RealSeconds s) {
            detail::ArmWait(wait, detail::Wait::Kind::RealTime, s.seconds);
            return {};
        }
        detail::SuspendNow await_transform(NextFrame) {
            detail::ArmWait(wait, detail::Wait::Kind::Frame);
            return {};
        }
        detail::SuspendNow await_transform(FixedStep) {
            detail::ArmWait(wait, detail::Wait::Kind::FixedStep);
            return {};
        }
        detail::SuspendNow await_transform(Until u) { return WaitFor(std::move(u.predicate)); }
        detail::SuspendNow await_transform(While w) {
            return WaitFor([p = std::move(w.predicate)] { return !p(); });
        }
        NestedAwaiter await_transform(Routine&& r);

        // An awaited object named in the routine (or a temporary of the co_await expression)
        // outlives the suspension, so it is observed in place.
        NestedAwaiter await_transform(Routine&) = delete;  // co_await std::move(routine)
        template <class T>
        requires Awaitable<std::remove_cvref_t<T>> &&
            (!std::same_as<std::remove_cvref_t<T>, Routine>)detail::SuspendNow await_transform(T&& object) {
            return WaitFor([&object] { return static_cast<bool>(object.IsDone()); });
        }
        template <Awaitable T>
        detail::SuspendNow await_transform(std::shared_ptr<T> object) {
            return WaitFor([object] { return !object || static_cast<bool>(object->IsDone()); });
        }
        // A component that is awaitable is done when it says so or when it is destroyed.
        template <Awaitable T>
        detail::SuspendNow await_transform(Handle<T> object) {
            return WaitFor([object] {
                T* target = object.Get();
                return target == nullptr || static_cast<bool>(target->IsDone());
            });
        }

    private:
        detail::SuspendNow WaitFor(std::function<bool()> ready) {
            detail::ArmWait(wait, detail::Wait::Kind::Predicate);
            wait.ready = std::move(ready);
            return {};
        }
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~Routine() { Reset(); }

    explicit operator bool() const { return static_cast<bool>(handle_); }
    bool IsDone() const { return !handle_ || handle_.done(); }

    // The engine steps routines through these.
    CoHandle Top() const { return handle_; }
    CoHandle Leaf() const {
        CoHandle h = handle_;
        while (h && h.promise().child) h = h.promise().child;
        return h;
    }
    void Reset() {
        if (handle_) std::exchange(handle_, nullptr).destroy();
    }

private:
    explicit Routine(CoHandle h) : handle_(h) {}
    CoHandle handle_;
};

// Awaiting another routine runs it to its end as part of this one (its first segment at once).
struct Routine::NestedAwaiter {
    Routine routine;
    bool await_ready() const noexcept { return !routine.handle_ || routine.handle_.done(); }
    std::coroutine_handle<> await_suspend(CoHandle parent) noexcept {
        routine.handle_.promise().continuation = parent;
        parent.promise().child = routine.handle_;
        return routine.handle_;
    }
    void await_resume() const noexcept {}
};

inline Routine::NestedAwaiter Routine::promise_type::await_transform(Routine&& r) {
    return NestedAwaiter{std::move(r)};
}

// Names a started routine so it can be stopped or awaited; reads as done once it has ended.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineStatus> status) : status_(std::move(status)) {}

    bool IsDone() const;
    bool IsRunning() const { return !IsDone(); }
    const std::shared_ptr<detail::RoutineStatus>& Status() const { return status_; }

private:
    std::shared_ptr<detail::RoutineStatus> status_;
};

namespace detail {
struct RoutineStatus {
    bool done = false;
    void* record = nullptr;  // the engine's bookkeeping while running
};
}  // namespace detail

inline bool RoutineHandle::IsDone() const {
    return !status_ || status_->done;
}

}  // namespace volix::engine
