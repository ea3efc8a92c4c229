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

// One collection-buff row as the stage bonuses read it.
struct BuffRuleRow {
    int buff_kind = 0;
    int buff_level = 0;
    float buff_value = 0.0f;
    int buff_condition = 0;
};

// The collection buff of one kind for a made count: the row whose condition is the count (else
// the count less one) gives c; of the first c / 2 rows of the list, those of the kind, the highest
// level wins (the later of equals). 0 for a count of 1 or less, or when no row is found.
float CheckCollectionBuff(const std::vector<BuffRuleRow>& rows, int madeCount, int kind);
float CheckCollectionBuff(const std::vector<r_buff>& rows, int madeCount, int kind);

// Walks the rows in order; a row drops every kept row of its kind with a lower level, then is
// kept. Over rows in rising condition this keeps each kind's highest level reached.
std::vector<r_buff> ReduceCollectionBuffs(const std::vector<r_buff>& rows);

// Every buff kind the owned count has reached, at its highest reached level, in table order,
// followed by the level-1 rows of the kinds still locked.
CollectionBuffList ClassifyCollectionBuffs(const std::vector<r_buff>& rows, int ownedCount);

}  // namespace volix
