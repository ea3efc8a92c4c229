/*
 * Turns the float channels of a color into bytes, blends two colors and reads hex color text.
 */
#include "ui/Color.h"

#include <algorithm>
#include <cmath>

namespace volix::ui {

namespace {
uint8_t ToByte(float v) {
    // Clamping comes first, since a product or blend outside 0..1 would wrap in the byte. Rounding
    // takes 0.5 (127.5) to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

uint8_t Color::R8() const {
    return ToByte(r);
}
uint8_t Color::G8() const {
    return ToByte(g);
}
uint8_t Color::B8() const {
    return ToByte(b);
}
uint8_t Color::A8() const {
    return ToByte(a);
}

// t is not clamped, so 1.2 carries on past b.
Color Lerp(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

std::optional<Color> ParseHexColor(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts opaque for six-digit text; "ff8000" gives 255, 128, 0, 255.
    int bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = hi * 16 + lo;
    }
    return Color::Bytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace volix::ui
