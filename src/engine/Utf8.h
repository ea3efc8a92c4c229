#pragma once

#include <cstddef>
#include <string_view>

namespace volix::engine {

// Reads the code point that starts at `at` and moves `at` past it. A broken sequence (a stray or
// cut-off byte, a continuation that is not one) gives false and moves on by one byte.
bool NextCodePoint(std::string_view text, std::size_t& at, char32_t& out);

}  // namespace volix::engine
