#pragma once

#include <string>
#include <vector>

namespace volix::test {

// A map text with a header line and the codes `perLine` to a line.
inline std::string MakeMapText(const std::vector<int>& codes, int perLine = 12,
                               const std::string& header = "header") {
    std::string text = header;
    for (size_t i = 0; i < codes.size(); ++i) {
        text += (i % perLine == 0) ? "\n" : ",";
        text += std::to_string(codes[i]);
    }
    return text;
}

// 156 codes, all empty except the given (index, code) cells.
inline std::vector<int> EmptyCodes() {
    return std::vector<int>(156, -1);
}

}  // namespace volix::test
