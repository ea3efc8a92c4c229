#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/DateTime.h"
#include "core/RowFields.h"

namespace volix {

// The player record: identity, wallet, carriers and their timers, free-ad allowances, tutorial
// progress and item stocks. The save keeps it as the one row of table p_info (which also has a
// login_id column holding account_id); a server reply sends it as table "p_info".
//
// The identifier and the three totals gems, gold and stars carry a guard: each write keeps a
// masked copy, and each read checks the plain member against it. A member edited in memory
// behind the accessors reads back as its last written value and marks the record tampered.
class p_info {
    int player_uid = 0;
    std::string account_id;
    std::string device_id;
    std::string nickname;
    int player_rank = 0;
    int player_exp = 0;
    int carrier = 0;
    int max_carrier = 0;
    int max_carrier_from_store = 0;
    int max_carrier_from_character = 0;
    DateTime carrier_time;
    DateTime create_time;
    DateTime connect_time;
    DateTime ads_time;
    DateTime carrier_ads_time;
    int ads = 0;
    int carrier_ads = 0;
    int tutorial = 0;
    int is_first_gacha = 0;
    int gold = 0;
    int gem = 0;
    int star = 0;
    int v_point = 0;
    std::string login_type;
    std::string store_type;
    int hint_item_count = 0;
    int shuffle_item_count = 0;
    int beak_item_count = 0;
    int beak3_item_count = 0;
    int hammer_item_count = 0;
    int bomb_item_count = 0;
    int time_add_item_count = 0;
    int easymode_item_count = 0;
    int point_add_item_count = 0;
    int easy_combo_item_count = 0;
    int normal_ticket = 0;
    int premium_ticket =
        0;  // Not a column and not a reply key: the collection-buff check sets it; 0 after every load.
    int buff_level = 0;

    enum GuardSlot { kGuardUid, kGuardGold, kGuardGem, kGuardStar, kGuardCount };
    std::uint32_t guard_[kGuardCount] = {Mask(0, kGuardUid), Mask(0, kGuardGold), Mask(0, kGuardGem),
                                         Mask(0, kGuardStar)};
    mutable bool tampered_ = false;

    static std::uint32_t Mask(int value, GuardSlot slot);
    int Guarded(int value, GuardSlot slot) const;
    void Seal(int& member, GuardSlot slot, int value) {
        member = value;
        guard_[slot] = Mask(value, slot);
    }

public:
    int _player_uid() const { return Guarded(player_uid, kGuardUid); }
    void _player_uid(int value) { Seal(player_uid, kGuardUid, value); }
    const std::string& _account_id() const { return account_id; }
    void _account_id(std::string value) { account_id = std::move(value); }
    const std::string& _device_id() const { return device_id; }
    void _device_id(std::string value) { device_id = std::move(value); }
    const std::string& _nickname() const { return nickname; }
    void _nickname(std::string value) { nickname = std::move(value); }
    int _player_rank() const { return player_rank; }
    void _player_rank(int value) { player_rank = value; }
    int _player_exp() const { return player_exp; }
    void _player_exp(int value) { player_exp = value; }
    int _carrier() const { return carrier; }
    void _carrier(int value) { carrier = value; }
    int _max_carrier() const { return max_carrier; }
    void _max_carrier(int value) { max_carrier = value; }
    int _max_carrier_from_store() const { return max_carrier_from_store; }
    void _max_carrier_from_store(int value) { max_carrier_from_store = value; }
    int _max_carrier_from_character() const { return max_carrier_from_character; }
    void _max_carrier_from_character(int value) { max_carrier_from_character = value; }
    const DateTime& _carrier_time() const { return carrier_time; }
    void _carrier_time(const DateTime& value) { carrier_time = value; }
    const DateTime& _create_time() const { return create_time; }
    void _create_time(const DateTime& value) { create_time = value; }
    const DateTime& _connect_time() const { return connect_time; }
    void _connect_time(const DateTime& value) { connect_time = value; }
    const DateTime& _ads_time() const { return ads_time; }
    void _ads_time(const DateTime& value) { ads_time = value; }
    const DateTime& _carrier_ads_time() const { return carrier_ads_time; }
    void _carrier_ads_time(const DateTime& value) { carrier_ads_time = value; }
    int _ads() const { return ads; }
    void _ads(int value) { ads = value; }
    int _carrier_ads() const { return carrier_ads; }
    void _carrier_ads(int value) { carrier_ads = value; }
    int _tutorial() const { return tutorial; }
    void _tutorial(int value) { tutorial = value; }
    int _is_first_gacha() const { return is_first_gacha; }
    void _is_first_gacha(int value) { is_first_gacha = value; }
    int _gold() const { return Guarded(gold, kGuardGold); }
    void _gold(int value) { Seal(gold, kGuardGold, value); }
    int _gem() const { return Guarded(gem, kGuardGem); }
    void _gem(int value) { Seal(gem, kGuardGem, value); }
    int _star() const { return Guarded(star, kGuardStar); }
    void _star(int value) { Seal(star, kGuardStar, value); }
    int _v_point() const { return v_point; }
    void _v_point(int value) { v_point = value; }
    const std::string& _login_type() const { return login_type; }
    void _login_type(std::string value) { login_type = std::move(value); }
    const std::string& _store_type() const { return store_type; }
    void _store_type(std::string value) { store_type = std::move(value); }
    int _hint_item_count() const { return hint_item_count; }
    void _hint_item_count(int value) { hint_item_count = value; }
    int _shuffle_item_count() const { return shuffle_item_count; }
    void _shuffle_item_count(int value) { shuffle_item_count = value; }
    int _beak_item_count() const { return beak_item_count; }
    void _beak_item_count(int value) { beak_item_count = value; }
    int _beak3_item_count() const { return beak3_item_count; }
    void _beak3_item_count(int value) { beak3_item_count = value; }
    int _hammer_item_count() const { return hammer_item_count; }
    void _hammer_item_count(int value) { hammer_item_count = value; }
    int _bomb_item_count() const { return bomb_item_count; }
    void _bomb_item_count(int value) { bomb_item_count = value; }
    int _time_add_item_count() const { return time_add_item_count; }
    void _time_add_item_count(int value) { time_add_item_count = value; }
    int _easymode_item_count() const { return easymode_item_count; }
    void _easymode_item_count(int value) { easymode_item_count = value; }
    int _point_add_item_count() const { return point_add_item_count; }
    void _point_add_item_count(int value) { point_add_item_count = value; }
    int _easy_combo_item_count() const { return easy_combo_item_count; }
    void _easy_combo_item_count(int value) { easy_combo_item_count = value; }
    int _normal_ticket() const { return normal_ticket; }
    void _normal_ticket(int value) { normal_ticket = value; }
    int _premium_ticket() const { return premium_ticket; }
    void _premium_ticket(int value) { premium_ticket = value; }
    int _buff_level() const { return buff_level; }
    void _buff_level(int value) { buff_level = value; }

    // True once a read found a guarded member changed behind the accessors.
    bool TamperDetected() const { return tampered_; }

    // The row readers write members directly; this seals what they wrote.
    void OnFieldsFilled();

    // The 37 stored members in column order; buff_level is not among them.
    static std::span<const RowField<p_info>> Fields() {
        static const RowField<p_info> kFields[] = {
            {"player_uid", &p_info::player_uid},
            {"account_id", &p_info::account_id},
            {"device_id", &p_info::device_id},
            {"nickname", &p_info::nickname},
            {"player_rank", &p_info::player_rank},
            {"player_exp", &p_info::player_exp},
            {"carrier", &p_info::carrier},
            {"max_carrier", &p_info::max_carrier},
            {"max_carrier_from_store", &p_info::max_carrier_from_store},
            {"max_carrier_from_character", &p_info::max_carrier_from_character},
            {"carrier_time", &p_info::carrier_time},
            {"create_time", &p_info::create_time},
            {"connect_time", &p_info::connect_time},
            {"ads_time", &p_info::ads_time},
            {"carrier_ads_time", &p_info::carrier_ads_time},
            {"ads", &p_info::ads},
            {"carrier_ads", &p_info::carrier_ads},
            {"tutorial", &p_info::tutorial},
            {"is_first_gacha", &p_info::is_first_gacha},
            {"gold", &p_info::gold},
            {"gem", &p_info::gem},
            {"star", &p_info::star},
            {"v_point", &p_info::v_point},
            {"login_type", &p_info::login_type},
            {"store_type", &p_info::store_type},
            {"hint_item_count", &p_info::hint_item_count},
            {"shuffle_item_count", &p_info::shuffle_item_count},
            {"beak_item_count", &p_info::beak_item_count},
            {"beak3_item_count", &p_info::beak3_item_count},
            {"hammer_item_count", &p_info::hammer_item_count},
            {"bomb_item_count", &p_info::bomb_item_count},
            {"time_add_item_count", &p_info::time_add_item_count},
            {"easymode_item_count", &p_info::easymode_item_count},
            {"point_add_item_count", &p_info::point_add_item_count},
            {"easy_combo_item_count", &p_info::easy_combo_item_count},
            {"normal_ticket", &p_info::normal_ticket},
            {"premium_ticket", &p_info::premium_ticket},
        };
        return kFields;
    }

    bool operator==(const p_info&) const = default;
};

// The player-record columns a wallet reply carries: currencies, carriers' count, items, tickets.
inline constexpr std::string_view kWalletColumns[] = {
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

// What a reward id names: ids of 4000000 and up are currencies, items and store products
// (r_currency rows), ids from 1200000 up to that are character pieces, smaller ids characters.
enum class RewardIdKind { Character, Piece, Currency };
RewardIdKind ClassifyRewardId(int rewardId);

// The p_info column a currency or item grant adds to (4110102 -> "gem"), or empty for an id that
// adds to no member of the player record.
std::string_view PlayerInfoColumnForReward(int rewardId);

// The amount the player record holds of a reward id, or nothing when the id has no member.
std::optional<int> PlayerInfoAmount(const p_info& info, int rewardId);

// Adds `amount` (may be negative) to the member of `rewardId`, held within the int range.
// Returns false, changing nothing, when the id adds to no member.
bool AddToPlayerInfo(p_info& info, int rewardId, int amount);

}  // namespace volix
