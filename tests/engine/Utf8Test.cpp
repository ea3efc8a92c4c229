#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Utf8.h"

namespace volix::engine {
namespace {

// Every reader of text (fonts, pictures, the nickname rule) walks it with this; a broken byte is
// skipped alone, so what follows it still reads.
TEST(Utf8, ReadsEachCodePointAndStepsOverABrokenByteAlone) {
    struct Case {
        std::string text;
        std::vector<char32_t> read;  // 0: a broken byte
    };
    const Case cases[] = {
        {"a", {U'a'}},
        {"\xC3\xA9", {U'\u00E9'}},
        {"\xED\x95\x9C\xEA\xB8\x80", {U'\uD55C', U'\uAE00'}},
        {"\xF0\x9F\x8E\x81", {U'\U0001F381'}},
        {"\xE0\xB8\xA0\xE0\xB8\xB2", {U'\u0E20', U'\u0E32'}},
        {"\xED\x95", {0, 0}},            // cut off: each byte alone
        {"\xC3" "a", {0, U'a'}},         // a lead without its continuation
        {"\x80" "b", {0, U'b'}},         // a stray continuation
        {"\xFF\xC3\xA9", {0, U'\u00E9'}},
    };
    for (const Case& c : cases) {
        std::vector<char32_t> read;
        for (std::size_t at = 0; at < c.text.size();) {
            char32_t cp = 0;
            read.push_back(NextCodePoint(c.text, at, cp) ? cp : 0);
        }
        EXPECT_EQ(read, c.read) << c.text;
    }
}

}  // namespace
}  // namespace volix::engine
