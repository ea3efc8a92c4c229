#pragma once

#include "core/Constants.h"

namespace volix::TileKinds {

namespace detail {
constexpr bool InRange(int code, int first, int last) {
    return code >= first && code <= last;
}
}  // namespace detail

// Each kind of special tile owns a hundred codes; the maps use the first few of each.
constexpr bool IsLock(int code) {
    return detail::InRange(code, 400, 499);
}
constexpr bool IsKey(int code) {
    return detail::InRange(code, 500, 599);
}
constexpr bool IsLetter(int code) {
    return detail::InRange(code, 600, 699);
}
constexpr bool IsBowl(int code) {
    return detail::InRange(code, 700, 799);
}
constexpr bool IsBomb(int code) {
    return detail::InRange(code, 800, 899);
}
constexpr bool IsGerm(int code) {
    return detail::InRange(code, 900, 999);
}
constexpr bool IsBlind(int code) {
    return detail::InRange(code, 1000, 1099);
}

// The codes the maps actually use within each kind.
constexpr bool IsKnownLock(int code) {
    return detail::InRange(code, Constants::kTILE_LOCK1, Constants::kTILE_LOCK4);
}
constexpr bool IsKnownKey(int code) {
    return detail::InRange(code, Constants::kTILE_KEY1, Constants::kTILE_KEY4);
}
constexpr bool IsKnownLetter(int code) {
    return detail::InRange(code, Constants::kTILE_QUEST_V, Constants::kTILE_QUEST_X);
}
constexpr bool IsKnownBowl(int code) {
    return detail::InRange(code, Constants::kTILE_BOWL1, Constants::kTILE_BOWL4);
}
constexpr bool IsKnownBomb(int code) {
    return detail::InRange(code, Constants::kTILE_BOMB1, Constants::kTILE_BOMB4);
}
constexpr bool IsKnownGerm(int code) {
    return detail::InRange(code, Constants::kTILE_GERM1, Constants::kTILE_GERM4);
}

// Keys, letters and bowls are goals of the stage: a pause leaves them face up and no eraser takes them.
constexpr bool IsGoalKind(int code) {
    return IsKey(code) || IsLetter(code) || IsBowl(code);
}

// Keys, letters, bowls and germs never count as breakable: the items cannot take them.
constexpr bool IsBreakableKind(int code) {
    return !IsGoalKind(code) && !IsGerm(code);
}

// Bowls, bombs and germs draw their picture at the special tiles' place, without a background.
constexpr bool IsPlacedAsSpecial(int code) {
    return IsBowl(code) || IsBomb(code) || IsGerm(code);
}

// Dealt face numbers stay below the first piece code, which the pieces carry as their face number.
constexpr bool IsDealtFace(int faceNumber) {
    return faceNumber < Constants::kTILE_STONE;
}

// Face tiles get a dealt face number; every other piece carries its code as its face number.
constexpr bool IsFaceKind(int code) {
    return code == Constants::kTILE_BASIC || code == Constants::kTILE_ICE ||
           code == Constants::kTILE_UNKNOWN || code == Constants::kTILE_BLIND;
}
constexpr bool IsFixedKind(int code) {
    return code == Constants::kTILE_STONE || code == Constants::kTILE_WALL || IsKnownLock(code);
}
constexpr bool IsSpecialKind(int code) {
    return IsKnownKey(code) || IsKnownLetter(code) || IsKnownBowl(code) || IsKnownBomb(code) ||
           IsKnownGerm(code);
}
// Codes outside the table leave the cell empty.
constexpr bool IsKnownKind(int code) {
    return IsFaceKind(code) || IsFixedKind(code) || IsSpecialKind(code);
}

}  // namespace volix::TileKinds
