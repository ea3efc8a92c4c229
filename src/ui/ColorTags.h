#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/Color.h"

namespace volix::ui {

// A stretch of label text in one color. `tagged` is false where the label's own color applies;
// `struck` marks text drawn struck through.
struct TextRun {
    std::string text;
    Color color;
    bool tagged = false;
    bool struck = false;

    bool operator==(const TextRun&) const = default;
};

// Splits "[rrggbb]…[-]" markup into runs. Tags nest; "[-]" returns to the enclosing color and an
// unmatched one is dropped; an unclosed tag colors the rest. "[s]…[/s]" strikes its text through
// (also nested, and unclosed to the end). A bracketed word that is none of these is ordinary text.
std::vector<TextRun> ParseColorTags(std::string_view text, const Color& base);

// The text as shown, without its color tags.
std::string StripColorTags(std::string_view text);

}  // namespace volix::ui
