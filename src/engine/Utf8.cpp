/*
 * Decodes UTF-8 one code point at a time. The lead byte fixes the length and the first bits, and
 * each continuation byte adds six more. The caller must keep the position below the text's size,
 * and the output is written only on success.
 */
#include "engine/Utf8.h"

namespace volix::engine {

bool NextCodePoint(std::string_view text, std::size_t& at, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++at;
        return false;
    }
    if (at + extra >= text.size()) {
        ++at;
        return false;
    }
    for (std::size_t i = 1; i <= extra; ++i) {
        const unsigned char next = byte(at + i);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return false;
        }
        // For E2 82 AC, cp goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
    }
    at += extra + 1;
    out = cp;
    return true;
}

}  // namespace volix::engine
