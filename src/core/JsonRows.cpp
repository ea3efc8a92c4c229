/*
 * Converts single JSON values to and from row field types. Every reader first refuses null, arrays
 * and objects, then checks the kind and range, and reports a problem as a fixed text, so the
 * caller can add the key without the value leaking into the message. Numbers given as strings go
 * through the strict parsers of FieldConvert, and `out` is assigned only on success.
 */
#include "core/JsonRows.h"

#include <charconv>
#include <limits>

#include "core/FieldConvert.h"

namespace volix::json_rows_detail {
namespace {

using nlohmann::json;

const char* NotScalar(const json& value) {
    if (value.is_null()) return "null value";
    if (value.is_structured()) return "not a single value";
    return nullptr;
}

// The value's text form, for the types that have to parse it.
std::string Text(const json& value) {
    // A string is taken as it is because dump() would put quotes and escapes around it.
    if (value.is_string()) return value.get_ref<const std::string&>();
    return value.dump();
}

template <class T>
const char* ReadInteger(const json& value, T& out, bool (*parse)(std::string_view, T&)) {
    if (const char* problem = NotScalar(value)) return problem;
    using Limits = std::numeric_limits<T>;
    // The unsigned test must come first: is_number_integer() is true for unsigned values as well,
    // and one above the int64 maximum would turn negative if read as signed.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(Limits::max())) return "number out of range";
        out = static_cast<T>(number);
        return nullptr;
    }
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number < Limits::min() || number > Limits::max()) return "number out of range";
        out = static_cast<T>(number);
        return nullptr;
    }
    // Even 12.0 is refused, since the JSON library stores it as a float.
    if (value.is_number_float()) return "not a whole number";
    if (value.is_boolean()) return "not a number";
    return parse(value.get_ref<const std::string&>(), out) ? nullptr : "not a whole number in range";
}

}  // namespace

const char* Read(const json& value, std::int32_t& out) {
    return ReadInteger<std::int32_t>(value, out, ParseInt32Text);
}

const char* Read(const json& value, std::int64_t& out) {
    return ReadInteger<std::int64_t>(value, out, ParseInt64Text);
}

// Goes through the int reader, so 300 and "300" both reach the range check instead of being cut to
// 44.
const char* Read(const json& value, std::uint8_t& out) {
    std::int32_t number = 0;
    if (const char* problem = Read(value, number)) return problem;
    if (number < 0 || number > 255) return "number out of byte range";
    out = static_cast<std::uint8_t>(number);
    return nullptr;
}

const char* Read(const json& value, float& out) {
    if (const char* problem = NotScalar(value)) return problem;
    if (value.is_boolean()) return "not a number";
    // A JSON number is dumped to text and parsed again, so 0.15 and "0.15" take the same path and
    // give the same float.
    return ParseFloatText(Text(value), out) ? nullptr : "not a decimal number";
}

const char* Read(const json& value, std::string& out) {
    if (const char* problem = NotScalar(value)) return problem;
    // Numbers and booleans are accepted here as well: 12 becomes "12" and true becomes "true".
    out = Text(value);
    return nullptr;
}

const char* Read(const json& value, DateTime& out) {
    if (const char* problem = NotScalar(value)) return problem;
    if (!value.is_string()) return "not a date text";
    auto parsed = DateTime::Parse(value.get_ref<const std::string&>());
    if (!parsed) return "not a date text";
    out = *parsed;
    return nullptr;
}

// Parses the whole date first, so a malformed text is refused, then keeps only the date part.
const char* ReadDateOnly(const json& value, std::string& out) {
    DateTime date;
    if (const char* problem = Read(value, date)) return problem;
    out = date.ToDateString();
    return nullptr;
}

json Write(float value) {
    // Through the shortest text, so 0.15f is written as 0.15 and reads back as the same float.
    const std::string text = FloatText(value);
    // Widening 0.15f directly would give about 0.150000006; parsing the short text as a double
    // gives the double nearest to 0.15.
    double number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return json(number);
}

json Write(const DateTime& value) {
    return json(value.ToString());
}

}  // namespace volix::json_rows_detail
