#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace volix {

// Strict conversions of a value's text form into a row field. Blanks around the text are allowed;
// anything else that is not the number, or a number out of the field's range, is refused.
// Every function leaves `out` untouched when it returns false.

// Optional sign and decimal digits; no point, no exponent.
bool ParseInt32Text(std::string_view text, std::int32_t& out);
bool ParseInt64Text(std::string_view text, std::int64_t& out);
// As an int, 0 to 255.
bool ParseByteText(std::string_view text, std::uint8_t& out);
// Optional sign, digits with an optional "." fraction, optional exponent; no "inf" or "nan".
bool ParseFloatText(std::string_view text, float& out);

// The shortest decimal text that reads back as the same float ("0.15", "12").
std::string FloatText(float value);

}  // namespace volix
