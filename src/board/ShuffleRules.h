#pragma once

#include <vector>

#include "board/TileKinds.h"
#include "core/Constants.h"

namespace volix::ShuffleRules {

// Whether a removable tile of this code takes part in the deal shuffle (faces only) or in the
// play shuffle (faces and bombs). Keys, letters, bowls and germs never move.
constexpr bool TakesPart(int code, bool removable, bool deal) {
    if (!removable) return false;
    if (TileKinds::IsFaceKind(code)) return true;
    return !deal && TileKinds::IsBomb(code);
}

// One exchange between target 0 and target r: the deal swaps face numbers only, the play shuffle
// whole tile states. `Tile` offers m_nNo, UpdateSpriteTile(int), GetOption() and UpdateShuffleTile.
template <class Tile>
void Exchange(std::vector<Tile*>& targets, int r, bool deal) {
    if (targets.empty() || r == 0) return;
    Tile* a = targets[0];
    Tile* b = targets[r];
    if (deal) {
        const int faceA = a->m_nNo;
        const int faceB = b->m_nNo;
        a->UpdateSpriteTile(faceB);
        b->UpdateSpriteTile(faceA);
    } else {
        const auto optionA = a->GetOption();
        const auto optionB = b->GetOption();
        a->UpdateShuffleTile(optionB);
        b->UpdateShuffleTile(optionA);
    }
}

// The build's swap pass: every face tile swaps its face with a random one of the list (maybe itself).
// `below(n)` draws a uniform integer from 0 to n - 1.
template <class Tile, class Below>
void SwapPass(const std::vector<Tile*>& faceTiles, Below&& below) {
    const int n = static_cast<int>(faceTiles.size());
    for (Tile* v : faceTiles) {
        Tile* w = faceTiles[below(n)];
        const int faceV = v->m_nNo;
        const int faceW = w->m_nNo;
        v->UpdateSpriteTile(faceW);
        w->UpdateSpriteTile(faceV);
    }
}

// After a play shuffle the blind index stays within the rebuilt list (-1 when it is empty).
constexpr int ClampBlindIndex(int blindIndex, int blindCount) {
    return blindIndex < blindCount ? blindIndex : blindCount - 1;
}

}  // namespace volix::ShuffleRules
