#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace volix {

// The sign-in kinds by the value the preference "LOGINTYPE" stores (0 to 3), as the game server
// names them; -1 is "none yet".
inline const std::array<std::string, 4> kLoginTypeNames = {"guest", "google", "facebook", "twitter"};

// The name of a stored "LOGINTYPE"; none for -1 or any value outside 0 to 3.
inline std::optional<std::string> LoginTypeName(int stored) {
    if (stored < 0 || stored >= static_cast<int>(kLoginTypeNames.size())) return std::nullopt;
    return kLoginTypeNames[static_cast<std::size_t>(stored)];
}

}  // namespace volix
