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

    // Lines break at blanks, for Hangul as for Latin text; only a word wider than the whole box is
    // cut, between characters, and never before a closing mark, which takes the character before it
    // down to the new line.
    std::vector<Piece> pieces;  // the line so far
    std::vector<Piece> gap;     // blanks between the line and the word being read
    std::vector<Piece> word;    // characters of the word being read
    auto finish = [&] {
        TextLine line;
        for (const Piece& p : pieces) Append(line, *p.style, p.text);
        TrimTrailingBlank(line);
        line.width = Fonts::Measure(LineText(line), fontSize);
        out.lines.push_back(std::move(line));
        pieces.clear();
    };
    auto fits = [&](const std::vector<Piece>& a, const std::vector<Piece>& b, const std::vector<Piece>& c) {
        return Fonts::Measure(PiecesText(a) + PiecesText(b) + PiecesText(c), fontSize) <= maxWidth;
    };
    // Lays a word that is wider than the box over as many lines as it needs, from an empty line.
    auto cutWord = [&] {
        for (const Piece& ch : word) {
            if (!pieces.empty() && !fits(pieces, {}, {ch})) {
                size_t keep = pieces.size();
                if (StartsWithClosingMark(ch.text)) {
                    while (keep > 0 && StartsWithClosingMark(pieces[keep - 1].text)) --keep;
                    if (keep > 0) --keep;
                }
                // With nothing before the mark that may start a line, the line stays long.
                if (keep > 0) {
                    std::vector<Piece> carried(pieces.begin() + std::ptrdiff_t(keep), pieces.end());
                    pieces.resize(keep);
                    finish();
                    pieces = std::move(carried);
                }
            }
            pieces.push_back(ch);
        }
    };
    auto flushWord = [&] {
        if (word.empty()) return;
        if (maxWidth <= 0 || fits(pieces, gap, word)) {
            pieces.insert(pieces.end(), gap.begin(), gap.end());
            pieces.insert(pieces.end(), word.begin(), word.end());
        } else if (pieces.empty()) {
            pieces.insert(pieces.end(), gap.begin(), gap.end());
            cutWord();
        } else {
            std::vector<Piece> carried;
            if (StartsWithClosingMark(word.front().text)) {
                // A mark standing alone after a blank takes the word before it down with it.
                size_t blank = pieces.size();
                while (blank > 0 && pieces[blank - 1].text != " ") --blank;
                while (blank > 0 && pieces[blank - 1].text == " ") --blank;
                if (blank == 0) {
                    pieces.insert(pieces.end(), gap.begin(), gap.end());
                    pieces.insert(pieces.end(), word.begin(), word.end());
                    gap.clear();
                    word.clear();
                    return;
                }
                size_t from = blank;
                while (from < pieces.size() && pieces[from].text == " ") ++from;
                carried.assign(pieces.begin() + std::ptrdiff_t(from), pieces.end());
                carried.insert(carried.end(), gap.begin(), gap.end());
                pieces.resize(blank);
            }
            finish();
            pieces = std::move(carried);
            if (pieces.empty() && !fits({}, {}, word)) {
                cutWord();
            } else {
                pieces.insert(pieces.end(), word.begin(), word.end());
            }
        }
        gap.clear();
        word.clear();
    };
    for (const TextRun& run : runs) {
        size_t i = 0;
        while (i < run.text.size()) {
            bool newline = run.text[i] == '\n';
            // Texts of the reference data write a line break as backslash and "n".
            bool escaped = run.text[i] == '\\' && i + 1 < run.text.size() && run.text[i + 1] == 'n';
            if (newline || escaped) {
                flushWord();
                gap.clear();
                finish();
                i += escaped ? 2 : 1;
                continue;
            }
            size_t end = std::min(i + CharLength(static_cast<unsigned char>(run.text[i])), run.text.size());
            std::string_view ch(run.text.data() + i, end - i);
            i = end;
            if (ch == " ") {
                flushWord();
                // A wrapped line does not start with a blank.
                if (pieces.empty() && !out.lines.empty() && maxWidth > 0) continue;
                gap.push_back({&run, ch});
            } else {
                word.push_back({&run, ch});
            }
        }
    }
    flushWord();
    pieces.insert(pieces.end(), gap.begin(), gap.end());
    finish();
    for (const TextLine& l : out.lines) out.width = std::max(out.width, l.width);
    size_t n = out.lines.size();
    out.height = n * out.lineHeight + (n > 1 ? (n - 1) * spacingY : 0);
    if (out.lines.size() == 1 && out.lines[0].runs.empty()) out.width = 0;
    return out;
}

}  // namespace volix::ui
