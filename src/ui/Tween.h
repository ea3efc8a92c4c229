#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "ui/Color.h"
#include "ui/Ease.h"

namespace volix::ui {

enum class LoopType { Restart, PingPong };

// Where a tween is at a moment of its own clock: pure timing, no values.
struct TweenTiming {
    float duration = 0;
    float delay = 0;
    int loops = 1;  // passes; -1 runs for ever
    LoopType loopType = LoopType::Restart;

    struct Phase {
        bool started = false;
        bool done = false;
        int pass = 0;
        float progress = 0;  // 0..1 within the pass, already mirrored for ping-pong
    };
    Phase At(double elapsed) const;
    // Delay plus every pass; a very large number for endless loops.
    double Total() const;
};

namespace detail {
template <typename T>
T LerpValue(const T& a, const T& b, float t) {
    if constexpr (std::is_same_v<T, Color>) {
        return Lerp(a, b, t);
    } else {
        return a + (b - a) * t;
    }
}
template <typename T>
T AddValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Color>) {
        return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
    } else {
        return a + b;
    }
}
}  // namespace detail

// What a tween moves. Begin runs when the delay is over; Apply gets the eased progress.
class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    virtual void Begin() {}
    virtual void Apply(float eased) = 0;
};

enum class TweenMode { To, FromTo, From, By };

template <typename T>
class ValueTrack final : public TweenTrack {
public:
    ValueTrack(std::function<T()> get, std::function<void(const T&)> set, TweenMode mode, T a, T b)
        : get_(std::move(get)), set_(std::move(set)), mode_(mode), a_(a), b_(b) {
        // "From" goes back to the value the target has now, read when the tween is made.
        if (mode_ == TweenMode::From) b_ = get_();
    }
    void Begin() override {
        switch (mode_) {
            case TweenMode::To:
                b_ = a_;
                a_ = get_();
                break;
            case TweenMode::By:
                a_ = get_();
                b_ = detail::AddValue(a_, b_);
                break;
            case TweenMode::FromTo:
            case TweenMode::From:
                break;
        }
        mode_ = TweenMode::FromTo;
    }
    void Apply(float eased) override { set_(detail::LerpValue(a_, b_, eased)); }

private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    TweenMode mode_;
    T a_, b_;
};

// The shared state behind a tween handle. The runner steps it; handles observe and control it.
class TweenState {
public:
    virtual ~TweenState() = default;

    TweenTiming timing;
    Ease ease = Ease::Linear;
    bool realTime = false;
    bool paused = false;
    std::function<bool()> alive;  // false once the target is gone
    std::function<void()> onStart, onComplete;
    std::function<void(float)> onStep;
    // After each finished pass of a looping tween, before the next pass is seen.
    std::function<void()> onLoop;
    bool inSequence = false;       // stepped by its sequence, not by the runner
    const void* target = nullptr;  // what it moves, for killing a target's tweens; never dereferenced

    bool Finished() const { return finished_ || killed_; }
    bool Killed() const { return killed_; }
    bool Started() const { return started_; }
    double Elapsed() const { return elapsed_; }

    // Moves the clock by dt (ignored while paused) and applies the value.
    void Advance(double dt);
    // Puts the clock at t and applies the value; a sequence drives its steps this way.
    void Seek(double t);
    // Stops for good: completing jumps to the end value and reports completion.
    void Kill(bool complete);
    virtual double Total() const { return timing.Total(); }
    TweenTiming::Phase At(double t) const;

protected:
    virtual void BeginContent() {}
    virtual void ApplyContent(float /*eased*/, double /*localTime*/, int /*pass*/) {}
    // Kills quietly when the target is gone; true if it still lives.
    bool CheckAlive();

    bool finished_ = false;
    bool killed_ = false;
    bool started_ = false;
    double elapsed_ = 0;
    int passesSeen_ = 0;
};

class ValueTween final : public TweenState {
public:
    explicit ValueTween(std::unique_ptr<TweenTrack> track) : track_(std::move(track)) {}

protected:
    void BeginContent() override { track_->Begin(); }
    void ApplyContent(float eased, double, int) override { track_->Apply(eased); }

private:
    std::unique_ptr<TweenTrack> track_;
};

// Steps played one after the other (or side by side with Join), as one tween.
class SequenceState final : public TweenState {
public:
    struct Step {
        std::shared_ptr<TweenState> tween;  // none for an interval or a callback
        std::function<void()> callback;
        double offset = 0;
        double length = 0;
        bool called = false;
    };
    std::vector<Step> steps;
    double length = 0;  // one pass
    double lastStart = 0;

protected:
    void ApplyContent(float, double localTime, int pass) override;

private:
    int lastPass_ = 0;
};

// Handle to a running tween. Copies share the tween; an empty handle reads as done.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> s) : state_(std::move(s)) {}

    bool IsDone() const { return !state_ || state_->Finished(); }
    bool IsPlaying() const { return state_ && !state_->Finished() && !state_->paused; }
    explicit operator bool() const { return state_ != nullptr; }

    void Kill(bool complete = false) {
        if (state_) state_->Kill(complete);
    }
    void Pause() {
        if (state_) state_->paused = true;
    }
    void Play() {
        if (state_) state_->paused = false;
    }

    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    TweenHandle& SetRealTime(bool real = true);
    TweenHandle& OnStart(std::function<void()> fn);
    TweenHandle& OnStep(std::function<void(float)> fn);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& OnLoop(std::function<void()> fn);

    TweenState* State() const { return state_.get(); }
    const std::shared_ptr<TweenState>& Shared() const { return state_; }

private:
    std::shared_ptr<TweenState> state_;
};

// Owns the playing tweens and steps them once a frame, in the order they were made.
class TweenRunner {
public:
    TweenHandle Add(std::shared_ptr<TweenState> tween);
    // A tween that goes into a sequence is stepped by the sequence from then on.
    void Release(const TweenState* tween);
    void Step(double scaledDt, double realDt);
    void KillAll();
    size_t Count() const { return tweens_.size(); }
    std::vector<std::shared_ptr<TweenState>> Playing() const { return tweens_; }

private:
    std::vector<std::shared_ptr<TweenState>> tweens_;
};

// Builds a sequence; the handle it returns plays it.
class SequenceBuilder {
public:
    explicit SequenceBuilder(TweenRunner& runner);
    SequenceBuilder& Append(const TweenHandle& tween);
    SequenceBuilder& Join(const TweenHandle& tween);
    SequenceBuilder& AppendInterval(float seconds);
    SequenceBuilder& AppendCallback(std::function<void()> fn);
    TweenHandle Handle() const { return handle_; }
    operator TweenHandle() const { return handle_; }

private:
    TweenRunner& runner_;
    std::shared_ptr<SequenceState> seq_;
    TweenHandle handle_;
};

// A plain value between two numbers; the setter gets each value.
TweenHandle TweenFloat(TweenRunner& runner, float from, float to, float duration,
                       std::function<void(float)> set);

}  // namespace volix::ui
