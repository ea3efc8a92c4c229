/*
 * Works out which collection buffs a number of owned characters has earned. One path computes the
 * bonus value of a single kind from the rows; the other splits the rows into reached and locked,
 * reduces the reached ones by kind and gives each a display state. Both depend on the order of the
 * rows passed in.
 */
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
        // This exact match is tested before the top level, so a level-15 row reached just now
        // shows LEVEL_UP and turns to MAX only at a higher count.
        return buff._buff_level() == 1 ? BUFF_STATE::NEW : BUFF_STATE::LEVEL_UP;
    }
    if (buff._buff_level() == kMaxBuffLevel) return BUFF_STATE::MAX;
    return HasNextLevel(rows, buff) ? BUFF_STATE::NEXT : BUFF_STATE::NORMAL;
}

}  // namespace

float CheckCollectionBuff(const std::vector<BuffRuleRow>& rows, int madeCount, int kind) {
    if (madeCount <= 1) return 0.0f;
    const BuffRuleRow* found = nullptr;
    // The exact count is searched through the whole list before the count less one is tried. With
    // conditions 2, 4 and 6, a count of 7 finds 6, and the first 6 / 2 = 3 rows are then
    // considered.
    for (int wanted : {madeCount, madeCount - 1}) {
        for (const BuffRuleRow& row : rows) {
            if (row.buff_condition == wanted) {
                found = &row;
                break;
            }
        }
        if (found != nullptr) break;
    }
    if (found == nullptr) return 0.0f;
    const std::size_t take =
        std::min(rows.size(), static_cast<std::size_t>(std::max(0, found->buff_condition / 2)));
    const BuffRuleRow* best = nullptr;
    for (std::size_t i = 0; i < take; ++i) {
        if (rows[i].buff_kind != kind) continue;
        if (best == nullptr || rows[i].buff_level >= best->buff_level) best = &rows[i];
    }
    return best != nullptr ? best->buff_value : 0.0f;
}

float CheckCollectionBuff(const std::vector<r_buff>& rows, int madeCount, int kind) {
    std::vector<BuffRuleRow> plain;
    plain.reserve(rows.size());
    // Row order is kept because the shared rule picks its candidates by position.
    for (const r_buff& row : rows)
        plain.push_back({row._buff_kind(), row._buff_level(), row._buff_value(), row._buff_condition()});
    return CheckCollectionBuff(plain, madeCount, kind);
}

std::vector<r_buff> ReduceCollectionBuffs(const std::vector<r_buff>& rows) {
    std::vector<r_buff> kept;
    for (const r_buff& row : rows) {
        // Levels 1, 2, 3 of a kind leave just 3, but 3 followed by 1 leaves both, hence the need
        // for rising order.
        std::erase_if(kept, [&](const r_buff& taken) {
            return taken._buff_kind() == row._buff_kind() && taken._buff_level() < row._buff_level();
        });
        kept.push_back(row);
    }
    return kept;
}

CollectionBuffList ClassifyCollectionBuffs(const std::vector<r_buff>& rows, int ownedCount) {
    std::vector<r_buff> reachedRows;
    std::vector<r_buff> locked;
    for (const r_buff& row : rows) {
        if (row._buff_condition() <= ownedCount)
            reachedRows.push_back(row);
        else if (row._buff_level() == 1)
            locked.push_back(row);
    }
    const std::vector<r_buff> reached = ReduceCollectionBuffs(reachedRows);
    CollectionBuffList list;
    list.reached = static_cast<int>(reached.size());
    list.locked = static_cast<int>(locked.size());
    // The full rows are passed, not the reduced ones, since the next level is usually among those
    // not yet reached.
    for (const r_buff& row : reached) list.entries.push_back({row, ReachedState(rows, row, ownedCount)});
    for (const r_buff& row : locked) list.entries.push_back({row, BUFF_STATE::LOCK});
    return list;
}

}  // namespace volix
