/*
 * Splits label markup into colored and struck runs in a single pass over the text. ReadTag
 * recognizes a tag at a bracket, and ParseColorTags gathers plain characters until a tag changes
 * the state, which is a stack of colors and a strike count. StripColorTags runs the same parse and
 * keeps the text, so both agree on what counts as a tag.
 */
#include "ui/ColorTags.h"

#include <algorithm>
#include <optional>

namespace volix::ui {

namespace {

enum class TagKind { None, Push, Pop, StrikeOn, StrikeOff };

struct Tag {
    TagKind kind = TagKind::None;
    size_t length = 0;
    Color color;
};

Tag ReadTag(std::string_view text, size_t at) {
    // compare clips to the text left, so a tag cut off at the end of the text fails to match
    // instead of reading past it.
    if (text.compare(at, 3, "[-]") == 0) return {TagKind::Pop, 3, {}};
    if (text.compare(at, 3, "[s]") == 0) return {TagKind::StrikeOn, 3, {}};
    if (text.compare(at, 4, "[/s]") == 0) return {TagKind::StrikeOff, 4, {}};
    // "[RRGGBBAA]": the tag's alpha scales the label's own.
    if (at + 10 <= text.size() && text[at + 9] == ']') {
        std::string_view word = text.substr(at + 1, 8);
        if (word.front() != '#') {
            if (std::optional<Color> c = ParseHexColor(word)) return {TagKind::Push, 10, *c};
        }
    }
    if (at + 8 <= text.size() && text[at + 7] == ']') {
        std::string_view word = text.substr(at + 1, 6);
        if (word.front() != '#') {
            if (std::optional<Color> c = ParseHexColor(word)) return {TagKind::Push, 8, *c};
        }
    }
    return {};
}

}  // namespace

std::vector<TextRun> ParseColorTags(std::string_view text, const Color& base) {
    std::vector<TextRun> runs;
    std::vector<Color> stack;
    std::string current;
    int struck = 0;

    // Must run before the stack or strike count changes, as the gathered text belongs to the old
    // state.
    auto flush = [&] {
        if (current.empty()) return;
        Color c = base;
        // The tag replaces the hue but multiplies the alpha: a label at 0.5 with a tag alpha of
        // 0.5 draws at 0.25.
        if (!stack.empty()) c = {stack.back().r, stack.back().g, stack.back().b, base.a * stack.back().a};
        if (!runs.empty() && runs.back().tagged == !stack.empty() && runs.back().color == c &&
            runs.back().struck == (struck > 0)) {
            runs.back().text += current;
        } else {
            runs.push_back({current, c, !stack.empty(), struck > 0});
        }
        current.clear();
    };

    for (size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            Tag tag = ReadTag(text, i);
            if (tag.kind != TagKind::None) {
                flush();
                if (tag.kind == TagKind::Push) {
                    stack.push_back(tag.color);
                } else if (tag.kind == TagKind::StrikeOn) {
                    ++struck;
                } else if (tag.kind == TagKind::StrikeOff) {
                    // Holding at zero keeps a stray "[/s]" from cancelling a later "[s]".
                    struck = std::max(0, struck - 1);
                } else if (!stack.empty()) {
                    stack.pop_back();
                }
                i += tag.length;
                continue;
            }
        }
        current += text[i++];
    }
    flush();
    return runs;
}

std::string StripColorTags(std::string_view text) {
    std::string out;
    for (const TextRun& run : ParseColorTags(text, Color::White())) out += run.text;
    return out;
}

}  // namespace volix::ui
