#include "core/CollectionBuff.h"

#include <algorithm>

namespace volix {

namespace {

bool HasNextLevel(const std::vector<r_buff>& rows, const r_buff& buff) {
    return std::any_of(rows.begin(), rows.end(), [&](const r_buff& row) {
        return row._buff_kind() == buff._buff_kind() && row._buff_level() == buff._buff_level() + 1;
    });
}

BUFF_STATE ReachedState(const std::vector<r_buff>& rows, const r_buff& buff, int ownedCount) {
    // Reached by the character just made.
    if (buff._buff_condition() == ownedCount) {
        return buff._buff_level() == 1 ? BUFF_STATE::NEW : BUFF_STATE::LEVEL_UP;
    }
    if (buff._buff_level() == kMaxBuffLevel) return BUFF_STATE::MAX;
    return HasNextLevel(rows, buff) ? BUFF_STATE::NEXT : BUFF_STATE::NORMAL;
}

}  // namespace

CollectionBuffList ClassifyCollectionBuffs(const std::vector<r_buff>& rows, int ownedCount) {
    std::vector<r_buff> reached;
    std::vector<r_buff> locked;
    for (const r_buff& row : rows) {
        if (row._buff_condition() <= ownedCount) {
            std::erase_if(reached, [&](const r_buff& taken) {
                return taken._buff_kind() == row._buff_kind() && taken._buff_level() < row._buff_level();
            });
            reached.push_back(row);
        } else if (row._buff_level() == 1) {
            locked.push_back(row);
        }
    }
    CollectionBuffList list;
    list.reached = static_cast<int>(reached.size());
    list.locked = static_cast<int>(locked.size());
    for (const r_buff& row : reached) list.entries.push_back({row, ReachedState(rows, row, ownedCount)});
    for (const r_buff& row : locked) list.entries.push_back({row, BUFF_STATE::LOCK});
    return list;
}

}  // namespace volix
