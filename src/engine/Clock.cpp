/*
 * Answers every time query from one of two sources, chosen by fixed_: the system's clocks, or a
 * set moment plus the time added by Advance. In fixed mode nothing else moves time, so equal frame
 * steps give equal times.
 */
#include "engine/Clock.h"

#include <cmath>
#include <ctime>

#include "engine/Engine.h"

namespace volix::engine {

Clock::TimePoint Clock::UtcNow() const {
    if (!fixed_) return std::chrono::system_clock::now();
    return fixedUtc_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(elapsed_);
}

// Read afresh on each call, so a daylight saving change is picked up.
std::chrono::minutes Clock::UtcOffset() const {
    if (fixed_) return offset_;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::chrono::duration_cast<std::chrono::minutes>(std::chrono::seconds(local.tm_gmtoff));
}

Clock::LocalTime Clock::LocalNow() const {
    return LocalTime((UtcNow() + UtcOffset()).time_since_epoch());
}

std::int64_t Clock::TickCount() const {
    if (fixed_) return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed_).count();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_)
        .count();
}

void Clock::SetFixed(TimePoint utc, std::chrono::minutes utcOffset) {
    fixed_ = true;
    fixedUtc_ = utc;
    offset_ = utcOffset;
    // TickCount() therefore restarts at 0 with every SetFixed.
    elapsed_ = std::chrono::nanoseconds(0);
}

void Clock::SetSystem() {
    fixed_ = false;
}

void Clock::Advance(double seconds) {
    // Whole nanoseconds per frame, so n frames of 1/60 s never fall short of n/60 s.
    if (fixed_) elapsed_ += std::chrono::nanoseconds(std::llround(seconds * 1e9));
}

Clock& CurrentClock() {
    if (Engine* engine = Engine::Current()) return engine->GetClock();
    // Created on the first call without an engine, so its ticks count from then.
    static Clock system;
    return system;
}

}  // namespace volix::engine
