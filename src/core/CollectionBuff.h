#pragma once

#include <vector>

#include "core/RefCharacterRows.h"

namespace volix {

// The state a collection-buff row shows in the collection-buff popup (the buff-row controller
// names it `PopupBuffItemCtr::BUFF_STATE`).
enum class BUFF_STATE : int { LEVEL_UP = 0, MAX = 1, NORMAL = 2, LOCK = 3, NEW = 4, NEXT = 5 };

// A buff's top level.
constexpr int kMaxBuffLevel = 15;

struct CollectionBuffEntry {
    r_buff buff;
    BUFF_STATE state = BUFF_STATE::NORMAL;
};

struct CollectionBuffList {
    std::vector<CollectionBuffEntry> entries;  // the reached buffs, then the locked ones
    int reached = 0;
    int locked = 0;
};

// Every buff kind the owned count has reached, at its highest reached level, in table order,
// followed by the level-1 rows of the kinds still locked.
CollectionBuffList ClassifyCollectionBuffs(const std::vector<r_buff>& rows, int ownedCount);

}  // namespace volix
