/*
 * Checks how DateTime reads, writes and calculates. Parse gives no value for a text it refuses,
 * and accepted texts are compared in the one form that ToString writes. Seconds are counted from
 * the start of year 1, and clock readings lose their fraction on the way in.
 */
#include <gtest/gtest.h>

#include "core/DateTime.h"

namespace volix {
namespace {

TEST(DateTime, ParsesTheAcceptedFormsAndRefusesOthers) {
    struct Case {
        const char* text;
        bool ok;
        const char* expected;
    };
    // Accepted texts may use dashes or slashes, but not both, and may shorten fields or leave out
    // the seconds or the whole time. The year has to come first.
    const Case cases[] = {
        {"2024-03-05 07:08:09", true, "2024-03-05 07:08:09"},
        {"2024-03-05T07:08:09", true, "2024-03-05 07:08:09"},
        {"2024/03/05 07:08:09", true, "2024-03-05 07:08:09"},
        {"2024-03-05 07:08:09.750", true, "2024-03-05 07:08:09"},  // the fraction is dropped
        {"2024-03-05T07:08:09Z", true, "2024-03-05 07:08:09"},
        {"2024-3-5 7:08", true, "2024-03-05 07:08:00"},
        {"2024-03-05", true, "2024-03-05 00:00:00"},
        {"2024-02-29 00:00:00", true, "2024-02-29 00:00:00"},
        {"2023-02-29 00:00:00", false, ""},
        {"2024-13-01 00:00:00", false, ""},
        {"2024-01-01 24:00:00", false, ""},
        {"2024-01-01 10:60:00", false, ""},
        {"2024-01-01 10:00:00 junk", false, ""},
        {"2024-01/01", false, ""},
        {"", false, ""},
        {"12", false, ""},
        {"03/05/2024 07:08:09", false, ""},
    };
    for (const auto& c : cases) {
        auto parsed = DateTime::Parse(c.text);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        // A refused text holds no value to read, and a wrongly accepted one has already failed
        // above.
        if (parsed && c.ok) {
            EXPECT_EQ(parsed->ToString(), c.expected) << c.text;
        }
    }
}

TEST(DateTime, NewValueIsTheEarliestDate) {
    EXPECT_EQ(DateTime{}.ToString(), "0001-01-01 00:00:00");
    EXPECT_EQ(DateTime{}.ToSeconds(), 0);
    EXPECT_LT(DateTime{}, *DateTime::Parse("1970-01-01 00:00:00"));
}

TEST(DateTime, ArithmeticKeepsTheCalendar) {
    const DateTime sent = *DateTime::Parse("2024-02-28 23:59:59");
    EXPECT_EQ(sent.AddSeconds(1).ToString(), "2024-02-29 00:00:00");
    // A mail expires 365 days later to the second, across a leap day.
    EXPECT_EQ(sent.AddDays(365).ToString(), "2025-02-27 23:59:59");
    EXPECT_EQ(sent.AddDays(365).ToSeconds() - sent.ToSeconds(), 365 * 86400);
    EXPECT_EQ(DateTime::FromUnixSeconds(0).ToString(), "1970-01-01 00:00:00");
    // One second before the epoch belongs to the previous day; a division that rounds towards zero
    // would give the wrong date.
    EXPECT_EQ(DateTime::FromUnixSeconds(-1).ToString(), "1969-12-31 23:59:59");
    EXPECT_EQ(DateTime::FromSeconds(sent.ToSeconds()), sent);
    EXPECT_EQ(sent.ToDateString(), "2024-02-28");
}

TEST(DateTime, FromClockReadingsDropsTheFraction) {
    using namespace std::chrono;
    const sys_time<milliseconds> utc =
        sys_days{year{2024} / 7 / 1} + hours{23} + minutes{59} + seconds{59} + milliseconds{999};
    EXPECT_EQ(DateTime::FromSysTime(utc).ToString(), "2024-07-01 23:59:59");
    // Nine hours after 23:59:59 is 08:59:59 on the next day. The local reading is taken as it
    // stands, with no zone conversion.
    const local_time<system_clock::duration> local{utc.time_since_epoch() + hours{9}};
    EXPECT_EQ(DateTime::FromLocalTime(local).ToString(), "2024-07-02 08:59:59");
}

}  // namespace
}  // namespace volix
