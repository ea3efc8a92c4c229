#pragma once

#include <string>
#include <string_view>
#include <vector>

// A stage's map text: line 0 is a header; the comma-separated pieces of every later line, in
// order and empty ones kept, are its codes, row by row.

namespace volix {

template <class Fn>
void ForEachMapPiece(std::string_view mapInfo, Fn&& fn) {
    std::size_t lineStart = mapInfo.find('\n');
    while (lineStart != std::string_view::npos) {
        ++lineStart;
        const std::size_t lineEnd = mapInfo.find('\n', lineStart);
        const std::string_view line = mapInfo.substr(
            lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
        std::size_t pieceStart = 0;
        for (;;) {
            const std::size_t comma = line.find(',', pieceStart);
            fn(line.substr(pieceStart,
                           comma == std::string_view::npos ? std::string_view::npos : comma - pieceStart));
            if (comma == std::string_view::npos) break;
            pieceStart = comma + 1;
        }
        lineStart = lineEnd;
    }
}

inline std::vector<std::string> MapPieces(std::string_view mapInfo) {
    std::vector<std::string> pieces;
    ForEachMapPiece(mapInfo, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
}

}  // namespace volix
