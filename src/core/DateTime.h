#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace volix {

// A calendar date and time of day to the second, with no time zone: the save keeps device-local
// times and the server sends its own clock, so the record never converts between zones itself.
struct DateTime {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The earliest date-time, 0001-01-01 00:00:00, which every new record starts with.
    static DateTime Min() { return {}; }

    // Accepts "yyyy-MM-dd HH:mm:ss" (the game's own form), "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
    // a "T" in place of the blank, "/" in place of "-", and a fraction of a second or a trailing
    // "Z", both dropped. Anything else, or a date that does not exist, gives nothing.
    static std::optional<DateTime> Parse(std::string_view text);

    // Seconds since 0001-01-01 00:00:00 and back.
    std::int64_t ToSeconds() const;
    static DateTime FromSeconds(std::int64_t seconds);

    // Seconds since 1970-01-01 00:00:00 of the same calendar clock and back.
    std::int64_t ToUnixSeconds() const;
    static DateTime FromUnixSeconds(std::int64_t seconds);

    // The calendar time of a clock reading, to the second (a UTC reading gives UTC, a local one
    // local time).
    static DateTime FromSysTime(std::chrono::system_clock::time_point t);
    static DateTime FromLocalTime(std::chrono::local_time<std::chrono::system_clock::duration> t);

    DateTime AddSeconds(std::int64_t seconds) const { return FromSeconds(ToSeconds() + seconds); }
    DateTime AddDays(int days) const { return AddSeconds(std::int64_t{days} * 86400); }

    // "yyyy-MM-dd HH:mm:ss", 24-hour clock.
    std::string ToString() const;
    // "yyyy-MM-dd".
    std::string ToDateString() const;

    bool IsValid() const;

    auto operator<=>(const DateTime&) const = default;
};

}  // namespace volix
