#pragma once

#include <string>
#include <string_view>

namespace volix {

// The one way a text value enters a save script: an SQL string literal with every single
// quote doubled, so no outside text (a nickname, a server text) can change a statement.
std::string SqlText(std::string_view value);

}  // namespace volix
