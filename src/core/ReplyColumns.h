#pragma once

// The player-record columns that store and draw replies carry: the client copies them into its
// record, the local server writes them into the save.

#include <string_view>

namespace volix {

// A currency-store purchase.
inline constexpr std::string_view kBuyCurrencyColumns[] = {
    "carrier",
    "max_carrier_from_store",
    "gold",
    "gem",
    "star",
    "v_point",
    "ads",
    "ads_time",
    "carrier_ads",
    "carrier_ads_time",
    "hint_item_count",
    "shuffle_item_count",
    "beak_item_count",
    "beak3_item_count",
    "time_add_item_count",
    "easymode_item_count",
    "point_add_item_count",
    "easy_combo_item_count",
    "normal_ticket",
    "premium_ticket",
};

// A play-item purchase.
inline constexpr std::string_view kItemBuyColumns[] = {
    "gold",
    "gem",
    "hint_item_count",
    "shuffle_item_count",
    "beak_item_count",
    "beak3_item_count",
    "time_add_item_count",
    "easymode_item_count",
    "point_add_item_count",
    "easy_combo_item_count",
};

// A paid draw: the payment, and the prizes that are not pieces.
inline constexpr std::string_view kDrawColumns[] = {
    "carrier",
    "gold",
    "gem",
    "star",
    "v_point",
    "hint_item_count",
    "shuffle_item_count",
    "beak_item_count",
    "beak3_item_count",
    "time_add_item_count",
    "easymode_item_count",
    "point_add_item_count",
    "easy_combo_item_count",
    "normal_ticket",
    "premium_ticket",
};

// A piece assembly.
inline constexpr std::string_view kAssembleColumns[] = {"gold", "gem", "star", "v_point"};

}  // namespace volix
