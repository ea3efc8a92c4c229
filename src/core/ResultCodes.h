#pragma once

// Result codes a refusal comes back with when the operation names none of its own: the server
// answers the refusal as a normal reply, {"RT":[{"rt": code}]}, and the game shows a short
// notice. The operations' own codes are all 0 or above.

namespace volix {

inline constexpr int kRT_ALREADY_DONE = -2;  // a claim already made, a step already taken
inline constexpr int kRT_NOT_POSSIBLE = -3;  // the record does not allow it now (a race lost)

inline constexpr bool IsRefusalCode(int rt) {
    return rt == kRT_ALREADY_DONE || rt == kRT_NOT_POSSIBLE;
}

}  // namespace volix
