#pragma once

#include "core/Constants.h"

namespace volix::TileKinds {

constexpr bool IsLock(int code) {
    return code >= 400 && code <= 499;
}
constexpr bool IsKey(int code) {
    return code >= 500 && code <= 599;
}
constexpr bool IsLetter(int code) {
    return code >= 600 && code <= 699;
}
constexpr bool IsBowl(int code) {
    return code >= 700 && code <= 799;
}
constexpr bool IsBomb(int code) {
    return code >= 800 && code <= 899;
}
constexpr bool IsGerm(int code) {
    return code >= 900 && code <= 999;
}
constexpr bool IsBlind(int code) {
    return code >= 1000 && code <= 1099;
}

// Keys, letters, bowls and germs never count as breakable: the items cannot take them.
constexpr bool IsBreakableKind(int code) {
    return !(code >= 500 && code <= 799) && !IsGerm(code);
}

// Face tiles get a dealt face number; every other piece carries its code as its face number.
constexpr bool IsFaceKind(int code) {
    return code == Constants::kTILE_BASIC || code == Constants::kTILE_ICE ||
           code == Constants::kTILE_UNKNOWN || code == Constants::kTILE_BLIND;
}
constexpr bool IsFixedKind(int code) {
    return code == Constants::kTILE_STONE || code == Constants::kTILE_WALL || (code >= 400 && code <= 403);
}
constexpr bool IsSpecialKind(int code) {
    return (code >= 500 && code <= 503) || (code >= 600 && code <= 604) || (code >= 700 && code <= 703) ||
           (code >= 800 && code <= 803) || (code >= 900 && code <= 903);
}
// Codes outside the table leave the cell empty.
constexpr bool IsKnownKind(int code) {
    return IsFaceKind(code) || IsFixedKind(code) || IsSpecialKind(code);
}

}  // namespace volix::TileKinds
