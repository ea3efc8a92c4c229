#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace volix::ui {

// Linear RGBA in 0..1, the way the widgets and tweens blend it.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color Bytes(int r8, int g8, int b8, int a8 = 255) {
        return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    bool operator==(const Color&) const = default;

    uint8_t R8() const;
    uint8_t G8() const;
    uint8_t B8() const;
    uint8_t A8() const;
};

Color Lerp(const Color& a, const Color& b, float t);

// "rrggbb" or "rrggbbaa", with or without a leading '#'. Anything else is no color.
std::optional<Color> ParseHexColor(std::string_view text);

}  // namespace volix::ui
