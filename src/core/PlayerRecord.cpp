/*
 * Ties reward ids to amounts in the player record and keeps the masked copies of its guarded
 * members. The reward functions share one lookup table, so reading, naming and adding agree on
 * which ids have a member. Gold, gem and star changes go through the accessors, which reseal the
 * copy on write and check it on read; code that fills members directly has to call OnFieldsFilled
 * afterwards.
 */
#include "core/PlayerRecord.h"

#include <algorithm>
#include <limits>
#include <random>

namespace volix {
namespace {

std::uint32_t ProcessKey() {
    // Fresh per run, so a memory editor cannot learn the masked copies from an earlier session.
    static const std::uint32_t key = [] {
        std::random_device device;
        // Setting the lowest bit keeps the key from being zero, whatever the device returns.
        return static_cast<std::uint32_t>(device()) | 1u;
    }();
    return key;
}

struct RewardMember {
    int rewardId;
    std::string_view column;
    // Getter and setter share one name, and the types of these two pointers pick the right
    // overload in the table below.
    int (p_info::*get)() const;
    void (p_info::*set)(int);
};

const RewardMember kRewardMembers[] = {
    {4110101, "carrier", &p_info::_carrier, &p_info::_carrier},
    {4110102, "gem", &p_info::_gem, &p_info::_gem},
    {4110103, "gold", &p_info::_gold, &p_info::_gold},
    {4110104, "star", &p_info::_star, &p_info::_star},
    {4110129, "v_point", &p_info::_v_point, &p_info::_v_point},
    {4110201, "normal_ticket", &p_info::_normal_ticket, &p_info::_normal_ticket},
    {4110202, "premium_ticket", &p_info::_premium_ticket, &p_info::_premium_ticket},
    {4310101, "hint_item_count", &p_info::_hint_item_count, &p_info::_hint_item_count},
    {4310102, "shuffle_item_count", &p_info::_shuffle_item_count, &p_info::_shuffle_item_count},
    {4310103, "beak_item_count", &p_info::_beak_item_count, &p_info::_beak_item_count},
    {4310104, "beak3_item_count", &p_info::_beak3_item_count, &p_info::_beak3_item_count},
    {4310201, "easymode_item_count", &p_info::_easymode_item_count, &p_info::_easymode_item_count},
    {4310202, "easy_combo_item_count", &p_info::_easy_combo_item_count, &p_info::_easy_combo_item_count},
    {4310203, "point_add_item_count", &p_info::_point_add_item_count, &p_info::_point_add_item_count},
    {4310204, "time_add_item_count", &p_info::_time_add_item_count, &p_info::_time_add_item_count},
};

const RewardMember* FindRewardMember(int rewardId) {
    for (const auto& member : kRewardMembers) {
        if (member.rewardId == rewardId) return &member;
    }
    return nullptr;
}

}  // namespace

// The slot term gives equal values in different slots different masks. The steps are all XOR, so
// applying them again to the mask returns the value, which Guarded relies on.
std::uint32_t p_info::Mask(int value, GuardSlot slot) {
    return static_cast<std::uint32_t>(value) ^ ProcessKey() ^
           (0x9E3779B9u * (static_cast<std::uint32_t>(slot) + 1));
}

int p_info::Guarded(int value, GuardSlot slot) const {
    if (Mask(value, slot) == guard_[slot]) return value;
    tampered_ = true;
    return static_cast<int>(guard_[slot] ^ ProcessKey() ^
                            (0x9E3779B9u * (static_cast<std::uint32_t>(slot) + 1)));
}

// Without this call after a direct fill, a guarded member that differs from its old copy would
// read back as the old value and mark the record tampered.
void p_info::OnFieldsFilled() {
    guard_[kGuardUid] = Mask(player_uid, kGuardUid);
    guard_[kGuardGold] = Mask(gold, kGuardGold);
    guard_[kGuardGem] = Mask(gem, kGuardGem);
    guard_[kGuardStar] = Mask(star, kGuardStar);
}

RewardIdKind ClassifyRewardId(int rewardId) {
    // The highest bound goes first, because an id such as 4110102 would also pass the second test.
    if (rewardId >= 4000000) return RewardIdKind::Currency;
    if (rewardId >= 1200000) return RewardIdKind::Piece;
    return RewardIdKind::Character;
}

std::string_view PlayerInfoColumnForReward(int rewardId) {
    const RewardMember* member = FindRewardMember(rewardId);
    return member ? member->column : std::string_view{};
}

std::optional<int> PlayerInfoAmount(const p_info& info, int rewardId) {
    const RewardMember* member = FindRewardMember(rewardId);
    if (!member) return std::nullopt;
    return (info.*member->get)();
}

bool AddToPlayerInfo(p_info& info, int rewardId, int amount) {
    const RewardMember* member = FindRewardMember(rewardId);
    if (!member) return false;
    // The sum is taken in 64 bits because int could overflow: gold of 2147483647 plus 1 is clamped
    // back to 2147483647.
    const std::int64_t sum = std::int64_t{(info.*member->get)()} + amount;
    const std::int64_t held =
        std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    (info.*member->set)(static_cast<int>(held));
    return true;
}

}  // namespace volix
