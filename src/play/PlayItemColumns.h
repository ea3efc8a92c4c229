#pragma once

#include "board/BoardServices.h"
#include "core/PlayerRecord.h"

namespace volix {

// A play item's count in the player record: its id, its item type, its column (the same name in
// the save) and the preference key that journals the counts spent in play.
struct PlayItemColumn {
    int id;
    ITEM_TYPE type;
    const char* column;
    const char* preference;
    int (p_info::*get)() const;
    void (p_info::*set)(int);
};

inline constexpr PlayItemColumn kPlayItemColumns[] = {
    {4310101, ITEM_TYPE::HINT, "hint_item_count", "hint", &p_info::_hint_item_count,
     &p_info::_hint_item_count},
    {4310102, ITEM_TYPE::SHUFFLE, "shuffle_item_count", "shuffle", &p_info::_shuffle_item_count,
     &p_info::_shuffle_item_count},
    {4310103, ITEM_TYPE::BEAK, "beak_item_count", "beak", &p_info::_beak_item_count,
     &p_info::_beak_item_count},
    {4310104, ITEM_TYPE::BEAK3, "beak3_item_count", "beak3", &p_info::_beak3_item_count,
     &p_info::_beak3_item_count},
};

// Null for an id or type that is no counted play item (the bomb has no column).
inline const PlayItemColumn* PlayItemColumnOf(int itemId) {
    for (const PlayItemColumn& item : kPlayItemColumns)
        if (item.id == itemId) return &item;
    return nullptr;
}
inline const PlayItemColumn* PlayItemColumnOf(ITEM_TYPE type) {
    for (const PlayItemColumn& item : kPlayItemColumns)
        if (item.type == type) return &item;
    return nullptr;
}

}  // namespace volix
