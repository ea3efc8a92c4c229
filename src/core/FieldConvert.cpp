/*
 * Turns text into row fields and floats back into text, independent of locale. The integer forms
 * share one template that parses an unsigned magnitude and then applies the sign; the byte form
 * narrows the int result. Results are built in locals and assigned to `out` only after the last
 * check, which is how a refused text leaves the field alone.
 */
#include "core/FieldConvert.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace volix {
namespace {

std::string_view Trim(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

template <class T>
bool ParseInteger(std::string_view text, T& out) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The sign is already gone, so this refuses an empty text, a lone "-" and a doubled sign such
    // as "+-5".
    if (text.empty() || !IsDigit(text.front())) return false;
    // Parse the magnitude unsigned so that the most negative value still fits.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // from_chars stops at the first character it cannot use, so "12a" parses as 12 but ends early
    // and is refused here.
    if (ec != std::errc{} || end != text.data() + text.size()) return false;
    using Limits = std::numeric_limits<T>;
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(Limits::max()) + 1) return false;
        // For -2147483648 the magnitude less one is 2147483647, which fits; negating it and
        // subtracting one gives the minimum without overflow.
        out = magnitude == 0 ? T{0} : static_cast<T>(-static_cast<T>(magnitude - 1) - 1);
    } else {
        if (magnitude > static_cast<std::uint64_t>(Limits::max())) return false;
        out = static_cast<T>(magnitude);
    }
    return true;
}

}  // namespace

bool ParseInt32Text(std::string_view text, std::int32_t& out) {
    return ParseInteger(text, out);
}

bool ParseInt64Text(std::string_view text, std::int64_t& out) {
    return ParseInteger(text, out);
}

bool ParseByteText(std::string_view text, std::uint8_t& out) {
    std::int32_t value = 0;
    // Parsing as an int first lets "256" or "-1" be refused instead of wrapping.
    if (!ParseInt32Text(text, value) || value < 0 || value > 255) return false;
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool ParseFloatText(std::string_view text, float& out) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take "inf", "nan" and hex forms; the data only ever holds decimals.
    if (text.empty() ||
        !(IsDigit(text.front()) || (text.front() == '.' && text.size() > 1 && IsDigit(text[1]))))
        return false;
    for (char c : text) {
        if (!(IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) return false;
    }
    float value = 0;
    auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The character filter still lets "1-2" through; the end check refuses it. A number too large
    // for a float, such as "1e99", fails through `ec`.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

std::string FloatText(float value) {
    char buffer[64];
    // Without a format argument to_chars picks the shortest form, which can have an exponent
    // ("1e+10"); ParseFloatText accepts that too.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc{}) return "0";
    return std::string(buffer, end);
}

}  // namespace volix
