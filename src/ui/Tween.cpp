/*
 * Moves values over time. The runner adds frame time to a tween's clock, the timing turns the
 * clock into a pass and a progress, and the eased progress goes to the content, which sets a value
 * or drives the steps of a sequence. Handles share the tween's state, so a callback can pause or
 * kill a tween in the middle of a step. A tween put into a sequence leaves the runner and takes
 * its time from the sequence. Its length is measured at that moment, so its delay, duration and
 * loops must be set before.
 */
#include "ui/Tween.h"

#include <algorithm>
#include <cmath>

namespace volix::ui {

namespace {
constexpr double kEndless = 1e30;
// Frame steps of 1/60 s never add up to a round second exactly; snap near-integers.
constexpr double kSnap = 1e-6;
}  // namespace

TweenTiming::Phase TweenTiming::At(double elapsed) const {
    Phase p;
    if (elapsed + kSnap < delay) return p;
    p.started = true;
    double local = std::max(0.0, elapsed - delay);
    if (duration <= 0) {
        p.done = true;
        // With no duration the tween jumps to its last pass; a ping-pong of two loops ends on pass
        // 1, back at progress 0.
        p.pass = std::max(loops - 1, 0);
        p.progress = (loopType == LoopType::PingPong && p.pass % 2 == 1) ? 0.0f : 1.0f;
        return p;
    }
    double passes = local / duration;
    double nearest = std::round(passes);
    // Without the snap, a clock at 0.9999999 of a one-second tween would still be in pass 0 and
    // finish a frame late.
    if (std::abs(passes - nearest) < kSnap) passes = nearest;
    int pass = static_cast<int>(std::floor(passes));
    double frac = passes - pass;
    // Zero loops count as one. With duration 1 and three loops, a clock at 3 gives pass 3, which
    // is held at pass 2 with a full fraction, so the tween rests at its end and not at the start
    // of another pass.
    if (loops >= 0 && pass >= std::max(loops, 1)) {
        p.done = true;
        pass = std::max(loops, 1) - 1;
        frac = 1;
    }
    if (loopType == LoopType::PingPong && pass % 2 == 1) frac = 1 - frac;
    p.pass = pass;
    p.progress = static_cast<float>(frac);
    return p;
}

double TweenTiming::Total() const {
    if (loops < 0) return kEndless;
    return delay + static_cast<double>(std::max(duration, 0.0f)) * std::max(loops, 1);
}

bool TweenState::CheckAlive() {
    if (killed_) return false;
    if (alive && !alive()) {
        killed_ = true;  // the target went away: stop without a word
        return false;
    }
    return true;
}

void TweenState::Advance(double dt) {
    if (Finished() || paused) return;
    Seek(elapsed_ + dt);
}

// Unlike Advance, this also works on a finished tween, so a sequence can replay it. During the
// delay the clock moves but no value is set.
void TweenState::Seek(double t) {
    if (!CheckAlive()) return;
    elapsed_ = t;
    TweenTiming::Phase phase = At(t);
    if (!phase.started) return;
    if (!started_) {
        started_ = true;
        BeginContent();
        if (onStart) onStart();
        // onStart may have killed the tween or its target, so look again before touching the
        // value.
        if (!CheckAlive()) return;
    }
    float eased = Evaluate(ease, phase.progress);
    ApplyContent(eased, phase.progress, phase.pass);
    if (onStep) onStep(eased);
    // A long step can cross several passes, and each gets its call. The last pass is reported by
    // onComplete instead: three loops give two onLoop calls.
    while (onLoop && passesSeen_ < phase.pass) {
        ++passesSeen_;
        onLoop();
        if (!CheckAlive()) return;
    }
    if (phase.done && !finished_) {
        finished_ = true;
        if (onComplete) onComplete();
    } else if (!phase.done) {
        finished_ = false;  // a sequence rewound it for another pass
    }
}

TweenTiming::Phase TweenState::At(double t) const {
    return timing.At(t);
}

void TweenState::Kill(bool complete) {
    if (Finished()) return;
    if (complete && CheckAlive()) {
        double end = timing.loops < 0 ? timing.delay + timing.duration : Total();
        // An endless timing is never done, so a single-pass copy takes its place during the seek
        // and is swapped out again after it.
        if (timing.loops < 0) {
            // An endless tween completes at the end of its current pass.
            TweenTiming once = timing;
            once.loops = 1;
            std::swap(timing, once);
            Seek(std::max(elapsed_, end));
            std::swap(timing, once);
        } else {
            Seek(end);
        }
    }
    killed_ = true;
}

void SequenceState::ApplyContent(float eased, double, int pass) {
    // Scaling the eased progress means an ease on the sequence bends the time of all its steps.
    double t = static_cast<double>(eased) * length;
    if (pass != lastPass_) {
        lastPass_ = pass;
        for (Step& s : steps) s.called = false;
    }
    for (Step& s : steps) {
        double local = t - s.offset;
        if (s.tween) {
            if (s.tween->Killed()) continue;
            // A step at offset 2 with length 1 gets 0.5 when t is 2.5 and stays at 1 from t = 3
            // on. A step not reached yet is left alone, but one that has started goes back to 0
            // when the sequence rewinds.
            if (local >= 0 || s.tween->Started()) s.tween->Seek(std::clamp(local, 0.0, s.length));
        } else if (s.callback && local >= 0 && !s.called) {
            s.called = true;
            s.callback();
        }
    }
}

// This and the setters below do nothing on an empty handle; setting a callback replaces the one
// before.
TweenHandle& TweenHandle::SetDelay(float seconds) {
    if (state_) state_->timing.delay = seconds;
    return *this;
}
TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    if (state_) {
        state_->timing.loops = loops;
        state_->timing.loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::SetRealTime(bool real) {
    if (state_) state_->realTime = real;
    return *this;
}
TweenHandle& TweenHandle::OnStart(std::function<void()> fn) {
    if (state_) state_->onStart = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnStep(std::function<void(float)> fn) {
    if (state_) state_->onStep = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
    if (state_) state_->onComplete = std::move(fn);
    return *this;
}
TweenHandle& TweenHandle::OnLoop(std::function<void()> fn) {
    if (state_) state_->onLoop = std::move(fn);
    return *this;
}

TweenHandle TweenRunner::Add(std::shared_ptr<TweenState> tween) {
    tweens_.push_back(tween);
    return TweenHandle(std::move(tween));
}

void TweenRunner::Release(const TweenState* tween) {
    std::erase_if(tweens_, [&](const std::shared_ptr<TweenState>& t) { return t.get() == tween; });
}

void TweenRunner::Step(double scaledDt, double realDt) {
    // Tweens made by a callback during this step start moving next frame.
    std::vector<std::shared_ptr<TweenState>> playing = tweens_;
    for (const std::shared_ptr<TweenState>& t : playing) {
        // A callback earlier in this loop may have put the tween into a sequence, which now drives
        // its clock.
        if (t->inSequence) continue;
        t->Advance(t->realTime ? realDt : scaledDt);
    }
    std::erase_if(tweens_,
                  [](const std::shared_ptr<TweenState>& t) { return t->Finished() || t->inSequence; });
}

void TweenRunner::KillAll() {
    std::vector<std::shared_ptr<TweenState>> playing;
    playing.swap(tweens_);
    for (const std::shared_ptr<TweenState>& t : playing) t->Kill(false);
}

// The runner holds the sequence from here on. With no length yet it would finish at its first
// step, so fill it before the runner steps again.
SequenceBuilder::SequenceBuilder(TweenRunner& runner)
    : runner_(runner), seq_(std::make_shared<SequenceState>()) {
    handle_ = runner_.Add(seq_);
}

SequenceBuilder& SequenceBuilder::Append(const TweenHandle& tween) {
    if (!tween.State()) return *this;
    std::shared_ptr<TweenState> t = tween.Shared();
    runner_.Release(t.get());
    t->inSequence = true;
    // An endless tween takes up the time of one pass, or nothing could follow it.
    double len = t->timing.loops < 0 ? t->timing.delay + t->timing.duration : t->Total();
    seq_->lastStart = seq_->length;
    seq_->steps.push_back({t, {}, seq_->length, len, false});
    seq_->length += len;
    seq_->timing.duration = static_cast<float>(seq_->length);
    return *this;
}

SequenceBuilder& SequenceBuilder::Join(const TweenHandle& tween) {
    if (!tween.State()) return *this;
    std::shared_ptr<TweenState> t = tween.Shared();
    runner_.Release(t.get());
    t->inSequence = true;
    double len = t->timing.loops < 0 ? t->timing.delay + t->timing.duration : t->Total();
    // Starts with the latest appended tween or interval. After appending 1 s and 2 s, joining 3 s
    // starts at 1 and stretches the length from 3 to 4.
    seq_->steps.push_back({t, {}, seq_->lastStart, len, false});
    seq_->length = std::max(seq_->length, seq_->lastStart + len);
    seq_->timing.duration = static_cast<float>(seq_->length);
    return *this;
}

SequenceBuilder& SequenceBuilder::AppendInterval(float seconds) {
    seq_->lastStart = seq_->length;
    seq_->length += std::max(seconds, 0.0f);
    seq_->timing.duration = static_cast<float>(seq_->length);
    return *this;
}

SequenceBuilder& SequenceBuilder::AppendCallback(std::function<void()> fn) {
    // Takes no time and leaves lastStart as it was, so a later Join still runs beside the tween or
    // interval before the callback.
    seq_->steps.push_back({nullptr, std::move(fn), seq_->length, 0, false});
    return *this;
}

TweenHandle TweenFloat(TweenRunner& runner, float from, float to, float duration,
                       std::function<void(float)> set) {
    auto track = std::make_unique<ValueTrack<float>>([from] { return from; }, std::move(set),
                                                     TweenMode::FromTo, from, to);
    auto tween = std::make_shared<ValueTween>(std::move(track));
    tween->timing.duration = duration;
    return runner.Add(tween);
}

}  // namespace volix::ui
