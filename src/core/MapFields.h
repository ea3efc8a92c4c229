#pragma once

#include <string>
#include <string_view>
#include <vector>

// A stage's map text: line 0 is a header; the comma-separated fields of every later line, in
// order and empty ones kept, are its codes, row by row.

namespace volix {

// Each field with its row (0 for the first line after the header) and column.
template <class Fn>
void ForEachMapCell(std::string_view mapInfo, Fn&& fn) {
    std::size_t lineStart = mapInfo.find('\n');
    for (int row = 0; lineStart != std::string_view::npos; ++row) {
        ++lineStart;
        const std::size_t lineEnd = mapInfo.find('\n', lineStart);
        const std::string_view line = mapInfo.substr(
            lineStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - lineStart);
        std::size_t fieldStart = 0;
        for (int col = 0;; ++col) {
            const std::size_t comma = line.find(',', fieldStart);
            fn(row, col,
               line.substr(fieldStart,
                           comma == std::string_view::npos ? std::string_view::npos : comma - fieldStart));
            if (comma == std::string_view::npos) break;
            fieldStart = comma + 1;
        }
        lineStart = lineEnd;
    }
}

template <class Fn>
void ForEachMapField(std::string_view mapInfo, Fn&& fn) {
    ForEachMapCell(mapInfo, [&fn](int, int, std::string_view field) { fn(field); });
}

inline std::vector<std::string> MapFields(std::string_view mapInfo) {
    std::vector<std::string> fields;
    ForEachMapField(mapInfo, [&fields](std::string_view field) { fields.emplace_back(field); });
    return fields;
}

}  // namespace volix
