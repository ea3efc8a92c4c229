#include "ui/TextLayout.h"

#include <algorithm>

#include "ui/Fonts.h"

namespace volix::ui {

namespace {

size_t CharLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;
}

std::string LineText(const TextLine& line) {
    std::string s;
    for (const TextRun& r : line.runs) s += r.text;
    return s;
}

void Append(TextLine& line, const TextRun& style, std::string_view text) {
    if (text.empty()) return;
    if (!line.runs.empty() && line.runs.back().color == style.color &&
        line.runs.back().tagged == style.tagged && line.runs.back().struck == style.struck) {
        line.runs.back().text += text;
    } else {
        line.runs.push_back({std::string(text), style.color, style.tagged, style.struck});
    }
}

void TrimTrailingBlank(TextLine& line) {
    while (!line.runs.empty()) {
        std::string& t = line.runs.back().text;
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (!t.empty()) break;
        line.runs.pop_back();
    }
}

// Marks that close what comes before them; a line never starts with one.
bool StartsWithClosingMark(std::string_view s) {
    static constexpr std::string_view kWide[] = {"」", "』", "）", "］", "｝", "〉", "》", "】", "、", "。",
                                                 "，", "．", "！", "？", "：", "；", "’",  "”",  "…",  "～"};
    if (s.empty()) return false;
    if (std::string_view(".,!?)]}:;%").find(s[0]) != std::string_view::npos) return true;
    for (std::string_view mark : kWide) {
        if (s.starts_with(mark)) return true;
    }
    return false;
}

// A line's pieces (words, blanks, single wide characters) as they were cut from the runs.
struct Piece {
    const TextRun* style;
    std::string_view text;
};

std::string PiecesText(const std::vector<Piece>& pieces) {
    std::string s;
    for (const Piece& p : pieces) s += p.text;
    return s;
}

}  // namespace

TextLayout TextLayout::Build(std::string_view text, const Color& base, float fontSize, float maxWidth,
                             float spacingY, bool colorTags) {
    TextLayout out;
    out.lineHeight = Fonts::LineHeight(fontSize);
    std::vector<TextRun> runs =
        colorTags ? ParseColorTags(text, base) : std::vector<TextRun>{{std::string(text), base, false}};

    // Words break at blanks; Hangul and other wide characters may break anywhere, except before a
    // closing mark, which takes the piece before it down to the new line.
    std::vector<Piece> pieces;
    auto finish = [&] {
        TextLine line;
        for (const Piece& p : pieces) Append(line, *p.style, p.text);
        TrimTrailingBlank(line);
        line.width = Fonts::Measure(LineText(line), fontSize);
        out.lines.push_back(std::move(line));
        pieces.clear();
    };
    for (const TextRun& run : runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            if (run.text[i] == '\n') {
                finish();
                ++i;
                continue;
            }
            size_t end = i;
            unsigned char lead = run.text[i];
            if (lead >= 0x80 || lead == ' ') {
                end = i + CharLength(lead);
            } else {
                while (end < run.text.size()) {
                    unsigned char c = run.text[end];
                    if (c == ' ' || c == '\n' || c >= 0x80) break;
                    ++end;
                }
            }
            end = std::min(end, run.text.size());
            std::string_view word(run.text.data() + i, end - i);
            i = end;
            if (maxWidth > 0 && !pieces.empty() && word != " " &&
                Fonts::Measure(PiecesText(pieces) + std::string(word), fontSize) > maxWidth) {
                size_t keep = pieces.size();
                if (StartsWithClosingMark(word)) {
                    // Back to the last piece that may start a line, past a blank to the word before it.
                    while (keep > 0 && StartsWithClosingMark(pieces[keep - 1].text)) --keep;
                    if (keep > 0) --keep;
                    while (keep > 0 && pieces[keep].text == " ") --keep;
                    // The whole word goes down (back to the blank before it), if the line has a blank.
                    size_t wordStart = keep;
                    while (wordStart > 0 && pieces[wordStart - 1].text != " ") --wordStart;
                    if (wordStart > 0) keep = wordStart;
                }
                if (keep > 0) {
                    std::vector<Piece> carried(pieces.begin() + std::ptrdiff_t(keep), pieces.end());
                    pieces.resize(keep);
                    finish();
                    while (!carried.empty() && carried.front().text == " ") carried.erase(carried.begin());
                    pieces = std::move(carried);
                }
                // A line that is all one unbreakable piece stays long rather than break badly.
            }
            if (word == " " && pieces.empty() && !out.lines.empty() && maxWidth > 0) continue;
            pieces.push_back({&run, word});
        }
    }
    finish();
    for (const TextLine& l : out.lines) out.width = std::max(out.width, l.width);
    size_t n = out.lines.size();
    out.height = n * out.lineHeight + (n > 1 ? (n - 1) * spacingY : 0);
    if (out.lines.size() == 1 && out.lines[0].runs.empty()) out.width = 0;
    return out;
}

}  // namespace volix::ui
