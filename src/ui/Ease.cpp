/*
 * Turns linear progress into eased progress with closed formulas, and maps curves to and from
 * their text names. Evaluate clamps its input first, so each formula only has to hold between 0
 * and 1. Both name lookups walk the same table, so a name given out for a listed curve is also
 * accepted back.
 */
#include "ui/Ease.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>

namespace volix::ui {

namespace {
struct Named {
    Ease ease;
    std::string_view name;
};
// A new curve needs a row here as well as a case in Evaluate; without the row its name cannot be
// parsed and EaseName reports "linear" for it.
constexpr std::array<Named, 9> kNames = {{
    {Ease::Linear, "linear"},
    {Ease::QuadIn, "quadIn"},
    {Ease::QuadOut, "quadOut"},
    {Ease::QuadInOut, "quadInOut"},
    {Ease::CubicIn, "cubicIn"},
    {Ease::CubicOut, "cubicOut"},
    {Ease::CubicInOut, "cubicInOut"},
    {Ease::BackOut, "backOut"},
    {Ease::ElasticOut, "elasticOut"},
}};

// The lengths are compared first because std::equal reads as many characters from b as a has.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, which a plain char above 0x7F can
               // be; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
}  // namespace

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::QuadIn:
            return t * t;
        case Ease::QuadOut:
            return t * (2 - t);
        case Ease::QuadInOut:
            // The halves meet at t = 0.5: 2 * 0.25 and 1 - 2 * 0.25 are both 0.5.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::CubicIn:
            return t * t * t;
        case Ease::CubicOut: {
            float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::CubicInOut: {
            if (t < 0.5f) return 4 * t * t * t;
            float u = 1 - t;
            return 1 - 4 * u * u * u;
        }
        case Ease::BackOut: {
            // The usual overshoot of about 10 percent.
            constexpr float s = 1.70158f;
            // u runs from -1 to 0. At t = 0.5 the result is about 1.088, already past the target,
            // before it settles back to 1.
            float u = t - 1;
            return 1 + u * u * ((s + 1) * u + s);
        }
        case Ease::ElasticOut: {
            // The ends are returned exactly, since at t = 1 the formula would leave about 1.0005.
            if (t <= 0 || t >= 1) return t;
            constexpr float period = 0.3f;
            return std::pow(2.0f, -10 * t) *
                       std::sin((t - period / 4) * (2 * std::numbers::pi_v<float>) / period) +
                   1;
        }
    }
    return t;
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (const Named& n : kNames) {
        if (SameName(n.name, name)) return n.ease;
    }
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    for (const Named& n : kNames) {
        if (n.ease == ease) return n.name;
    }
    return "linear";
}

}  // namespace volix::ui
