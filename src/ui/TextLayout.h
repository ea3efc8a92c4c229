#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/ColorTags.h"

namespace volix::ui {

struct TextLine {
    std::vector<TextRun> runs;
    float width = 0;
};

// Lines of a label's text in its own units: wrapped at `maxWidth` (0 wraps only at line breaks).
struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0;
    float height = 0;
    float lineHeight = 0;

    static TextLayout Build(std::string_view text, const Color& base, float fontSize, float maxWidth,
                            float spacingY = 0, bool colorTags = true);
};

}  // namespace volix::ui
