#pragma once

#include <optional>
#include <string_view>

namespace volix::ui {

enum class Ease {
    Linear,
    QuadIn,
    QuadOut,
    QuadInOut,
    CubicIn,
    CubicOut,
    CubicInOut,
    BackOut,
    ElasticOut,
};

// Maps progress 0..1 to eased progress; 0 and 1 map to themselves for every curve.
float Evaluate(Ease ease, float t);

// "linear", "quadIn", "cubicOut", "backOut", "elasticOut", … (case-insensitive).
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace volix::ui
