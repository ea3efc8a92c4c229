/*
 * Checks a fixed clock that advances by stepped frames, its shift from UTC to local time, and a
 * default-built clock that follows the system.
 */
#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "support/EngineTest.h"

namespace volix::engine {
namespace {

using namespace std::chrono;

class ClockTest : public test::EngineTest {};

TEST_F(ClockTest, AFixedClockMovesOnlyWithSteppedFrames) {
    Clock& clock = CurrentClock();
    EXPECT_TRUE(clock.IsFixed());
    EXPECT_EQ(clock.UtcNow(), test::FixtureUtc());
    StepFrames(120);
    // At sixty frames a second, 120 frames make two seconds; floor drops any sub-second remainder.
    EXPECT_EQ(floor<seconds>(clock.UtcNow()), test::FixtureUtc() + seconds(2));
    EXPECT_EQ(clock.TickCount(), 2000);
}

TEST_F(ClockTest, LocalTimeIsUtcPlusTheOffset) {
    Clock& clock = CurrentClock();
    const auto local = floor<days>(clock.LocalNow());
    const hh_mm_ss<Clock::LocalTime::duration> hms(clock.LocalNow() - local);
    EXPECT_EQ(year_month_day(local), year(2026) / January / 1);
    EXPECT_EQ(hms.hours().count(), 9);
    // The offset is 540 minutes, so 20:00 UTC on 31 March becomes 05:00 on 1 April locally.
    clock.SetFixed(sys_days(year(2026) / March / 31) + hours(20), minutes(9 * 60));
    EXPECT_EQ(year_month_day(floor<days>(clock.LocalNow())), year(2026) / April / 1);
}

TEST(SystemClockTest, TheSystemClockIsNearTheSystemTime) {
    Clock clock;
    EXPECT_FALSE(clock.IsFixed());
    EXPECT_LT(abs(clock.UtcNow() - system_clock::now()), seconds(5));
}

}  // namespace
}  // namespace volix::engine
