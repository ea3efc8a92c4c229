#pragma once

#include <chrono>
#include <cstdint>

namespace volix::engine {

// The wall clock. Normally the system's; a test (or the fixture) fixes it to a moment and a UTC
// offset, and from then on it moves only with the frames the engine steps.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using LocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;

    TimePoint UtcNow() const;
    LocalTime LocalNow() const;
    std::chrono::minutes UtcOffset() const;
    // Milliseconds since the engine started: the seed source for one-off generators.
    std::int64_t TickCount() const;

    void SetFixed(TimePoint utc, std::chrono::minutes utcOffset = std::chrono::minutes(0));
    void SetSystem();
    bool IsFixed() const { return fixed_; }
    // Called by the engine once per frame with the frame's real length.
    void Advance(double seconds);

private:
    bool fixed_ = false;
    TimePoint fixedUtc_{};
    std::chrono::minutes offset_{0};
    std::chrono::nanoseconds elapsed_{0};  // real time stepped while fixed
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// The clock of the running engine (the system clock when no engine runs).
Clock& CurrentClock();

}  // namespace volix::engine
