/*
 * Copies the text byte by byte between single quotes, so O'Neil comes out as 'O''Neil'.
 */
#include "core/SqlText.h"

namespace volix {

std::string SqlText(std::string_view value) {
    std::string out;
    out.reserve(value.size() + 2);
    out += '\'';
    for (char c : value) {
        if (c == '\'') out += '\'';
        out += c;
    }
    out += '\'';
    return out;
}

}  // namespace volix
