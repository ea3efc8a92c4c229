/*
 * Picks tiles for the skills and sets off their removal. The Destroy routines differ only in the
 * test they hand to EraseBySkill, which collects the matching tiles and passes them to
 * UseBeakItem. AttackGermTile takes another way: it strikes a germ and its twin, then sends both
 * to new cells through GermShuffle.
 */
#include "board/TileKinds.h"
#include "board/TileManager.h"
#include "board/TileManagerInternal.h"

namespace volix {

using namespace board_detail;

// ---- skills ----

// The erasing skills differ only in what they take: one random tile of the kind, or every one of them,
// each with its partner.
Routine TileManager::EraseBySkill(TilePick pick, bool every) {
    auto list = ListTiles(pick);
    // Cutting the list down to one random entry lets the loop below serve both cases. An empty
    // list skips the draw, since there is no number below 0 to pick.
    if (!every && !list.empty()) list = {list[RandomBelow(static_cast<int>(list.size()))]};
    for (TileInfo* tile : list) {
        isItemBonus = true;  // a skill's erase is no combo step
        StartRoutine(UseBeakItem(tile, true, false, nullptr));
    }
    co_await Seconds(0.01);
}

Routine TileManager::DestroyQuestionTile() {
    return EraseBySkill([](const TileInfo& t) { return t.m_nType == Constants::kTILE_UNKNOWN; }, false);
}

Routine TileManager::DestroyAlphabetTile() {
    return EraseBySkill([](const TileInfo& t) { return TileKinds::IsKnownLetter(t.m_nType); }, true);
}

Routine TileManager::DestroyBombTile() {
    return EraseBySkill([](const TileInfo& t) { return TileKinds::IsKnownBomb(t.m_nType); }, false);
}

Routine TileManager::DestroyBlindTile() {
    return EraseBySkill([](const TileInfo& t) { return t.m_nType == Constants::kTILE_BLIND; }, false);
}

Routine TileManager::DestroyOnePair() {
    return EraseBySkill([](const TileInfo&) { return true; }, false);
}

Routine TileManager::AttackGermTile() {
    auto list = ListTiles([](const TileInfo& t) { return TileKinds::IsKnownGerm(t.m_nType); });
    if (!list.empty()) {
        TileInfo* germ = list[RandomBelow(static_cast<int>(list.size()))];
        TileInfo* partner = nullptr;
        // The twin is the first other germ of the same type. Without one neither germ is struck,
        // because GermShuffle needs two tiles to move.
        for (TileInfo* other : germTileList)
            if (other != germ && other->m_nType == germ->m_nType) {
                partner = other;
                break;
            }
        if (partner != nullptr) {
            germ->AttackGerm();
            partner->AttackGerm();
            StartRoutine(GermShuffle(germ, partner, false));
        }
    }
    co_await Seconds(0.01);
}

}  // namespace volix
