/*
 * Converts between calendar fields, text and second counts without any time zone. Arithmetic goes
 * through a day number relative to 1970-01-01, and the count from year 1 is that count shifted by
 * a constant. Parsing fills a record field by field and accepts it only if the whole text was used
 * and the date exists.
 */
#include "core/DateTime.h"

#include <cstdio>

namespace volix {
namespace {

bool IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, as it indexes the table.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given civil date (proleptic Gregorian calendar).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years are counted from March, so the leap day falls at the end and January and February
    // belong to the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and 719468 moves day 0 to 1970-01-01. That date gives y =
    // 1969, era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The corrections take out the leap days before dividing: the era's last day, 146096, gives
    // (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Comes to 719162 days, or 62135596800 seconds.
const std::int64_t kUnixEpochFromMin = -DaysFromCivil(1, 1, 1) * 86400;

// Reads minWidth to maxWidth decimal digits at `pos`.
bool ReadNumber(std::string_view text, std::size_t& pos, int minWidth, int maxWidth, int& out) {
    int value = 0;
    int count = 0;
    // The width cap also bounds the value: nine digits, the widest read used here, fit an int.
    while (pos < text.size() && count < maxWidth && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count < minWidth) return false;
    out = value;
    return true;
}

}  // namespace

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);

    DateTime t;
    std::size_t pos = 0;
    if (!ReadNumber(text, pos, 4, 4, t.year)) return std::nullopt;
    if (pos >= text.size() || (text[pos] != '-' && text[pos] != '/')) return std::nullopt;
    // The first separator is remembered so that a mixed date such as "2024-01/05" is refused.
    const char dateSep = text[pos++];
    if (!ReadNumber(text, pos, 1, 2, t.month)) return std::nullopt;
    if (pos >= text.size() || text[pos++] != dateSep) return std::nullopt;
    if (!ReadNumber(text, pos, 1, 2, t.day)) return std::nullopt;

    if (pos < text.size()) {
        if (text[pos] != ' ' && text[pos] != 'T') return std::nullopt;
        ++pos;
        if (!ReadNumber(text, pos, 1, 2, t.hour)) return std::nullopt;
        if (pos >= text.size() || text[pos++] != ':') return std::nullopt;
        if (!ReadNumber(text, pos, 2, 2, t.minute)) return std::nullopt;
        if (pos < text.size() && text[pos] == ':') {
            ++pos;
            if (!ReadNumber(text, pos, 2, 2, t.second)) return std::nullopt;
            if (pos < text.size() && text[pos] == '.') {
                ++pos;
                int ignored = 0;
                // Digits past the ninth are skipped by the loop below instead of being added up,
                // so a long fraction cannot overflow.
                if (!ReadNumber(text, pos, 1, 9, ignored)) return std::nullopt;
                while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            }
        }
        if (pos < text.size() && text[pos] == 'Z') ++pos;
    }
    if (pos != text.size() || !t.IsValid()) return std::nullopt;
    return t;
}

bool DateTime::IsValid() const {
    // The month range is tested before DaysInMonth uses it; keep this order.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month) && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 &&
           second >= 0 && second < 60;
}

std::int64_t DateTime::ToUnixSeconds() const {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

DateTime DateTime::FromUnixSeconds(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 becomes day -1 with
    // 86399 seconds left, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    DateTime t;
    CivilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(rest / 3600);
    t.minute = static_cast<int>(rest / 60 % 60);
    t.second = static_cast<int>(rest % 60);
    return t;
}

DateTime DateTime::FromSysTime(std::chrono::system_clock::time_point t) {
    // floor, unlike duration_cast, rounds readings before 1970 down to the earlier second.
    return FromUnixSeconds(std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count());
}

DateTime DateTime::FromLocalTime(std::chrono::local_time<std::chrono::system_clock::duration> t) {
    return FromUnixSeconds(std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count());
}

std::int64_t DateTime::ToSeconds() const {
    return ToUnixSeconds() + kUnixEpochFromMin;
}

DateTime DateTime::FromSeconds(std::int64_t seconds) {
    return FromUnixSeconds(seconds - kUnixEpochFromMin);
}

std::string DateTime::ToString() const {
    // Large enough even for fields out of range: six ints of up to 11 characters, five separators
    // and the terminator take 72.
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return buffer;
}

std::string DateTime::ToDateString() const {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

}  // namespace volix
