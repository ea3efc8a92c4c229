/*
 * Runs the two kinds of draw, by gacha row and by coupon, and hands the drawn rewards to the
 * caller. Both read the reward list through RewardListPart, which checks each row with ReadReward
 * before it changes the output. The Co routines keep the rewards and codes as locals that the
 * parts fill and `done` passes on, so these must live until Send ends. Both also set
 * `is_gacha_new_character` before the callback, which may read it there.
 */
#include <memory>

#include "core/JsonRows.h"
#include "core/ReplyColumns.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "server/ReplyLists.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

namespace {

// One "GachaRewardList" row; every key must be there.
const char* ReadReward(const nlohmann::json& row, GachaRewardList& reward, std::string& key) {
    // Tested first so that a number or an array is reported as such and not as a missing key.
    if (!row.is_object()) return "row is not an object";
    int type = 0;
    // `key` is set before the lookup, so when one of these reads fails it names the column at
    // fault. A null result means the value was read.
    const auto read = [&](const char* name, auto& out) -> const char* {
        key = name;
        const auto found = row.find(name);
        if (found == row.end()) return "missing key";
        return json_rows_detail::Read(*found, out);
    };
    if (auto e = read("product_id", reward.product_id)) return e;
    if (auto e = read("product_name", reward.product_name)) return e;
    if (auto e = read("amount", reward.amount)) return e;
    if (auto e = read("product_type", type)) return e;
    if (auto e = read("isPiece", reward.isPiece)) return e;
    // The number is read as an int and checked before the cast, so `product_type` holds only
    // values from CURRENCY to CHARACTER_5GRADE, both included. A new product type outside these
    // bounds makes the whole reply fail until the bounds are moved.
    if (type < static_cast<int>(GACHA_PRODUCT_TYPE::CURRENCY) ||
        type > static_cast<int>(GACHA_PRODUCT_TYPE::CHARACTER_5GRADE))
        return "not a product type";
    reward.product_type = static_cast<GACHA_PRODUCT_TYPE>(type);
    return nullptr;
}

// The reward list of a draw reply, kept in `rewards` when applied.
ReplyPart RewardListPart(std::vector<GachaRewardList>& rewards) {
    // Holds a reference to the caller's vector, which therefore has to outlive the call that uses
    // this part.
    return {"GachaRewardList", [&rewards](const nlohmann::json& table) -> PartResult {
                std::vector<GachaRewardList> read;
                for (std::size_t i = 0; i < table.size(); ++i) {
                    GachaRewardList reward;
                    std::string key;
                    // One bad row refuses the whole list. Example: a third row without "amount"
                    // gives index 2, key "amount" and "missing key", and `rewards` keeps what it
                    // had.
                    if (const char* error = ReadReward(table[i], reward, key))
                        return RowError{"GachaRewardList", static_cast<int>(i), key, error};
                    read.push_back(std::move(reward));
                }
                // The list sits behind a shared_ptr so that copying the std::function does not
                // copy the rewards. They are moved out when applied, so a second run would deliver
                // an empty list.
                return std::function<void()>(
                    [&rewards, read = std::make_shared<std::vector<GachaRewardList>>(std::move(read))] {
                        rewards = std::move(*read);
                    });
            }};
}

}  // namespace

void GameDataManager::RunGacha(r_gacha gacha, GachaFinish OnRunGachaFinish) {
    StartRoutine(CoRunGacha(std::move(gacha), std::move(OnRunGachaFinish)));
}

Routine GameDataManager::CoRunGacha(r_gacha gacha, GachaFinish OnRunGachaFinish) {
    ServerCall call;
    call.page = "Gacha/RunGacha";
    call.fields = [this, id = gacha._gacha_id()] {
        return FormFields{{"player_uid", std::to_string(PlayerUidNow())}, {"gacha_id", std::to_string(id)}};
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, gacha, OnRunGachaFinish] { StartRoutine(ReRunGacha(gacha, OnRunGachaFinish)); };
    std::vector<GachaRewardList> rewards;
    // Three separate codes: `ort` and `rt` go to the callback, while `nrt` only feeds the
    // new-character flag.
    int ort = 0;
    int nrt = 0;
    int rt = 0;
    call.parts = {
        RewardListPart(rewards),
        PlayerColumns(PlayerInfo, kDrawColumns),
        ListPart("p_character_info", PlayerCharacterInfoList),
        ListPart("p_buff_item", PlayerBuffItemInfoList, kSlotColumns),
        ListPart("p_event_mission", PlayerEventMissionList),
        ResultCode("ort", ort, "ORT"),
        ResultCode("nrt", nrt, "NRT"),
        ResultCode("rt", rt),
    };
    call.done = [&] {
        // Written on each completed draw, so a flag left by an earlier one does not linger. Only 1
        // counts as new; other codes give 0.
        is_gacha_new_character = nrt == 1 ? 1 : 0;
        // The result code comes before the overflow code. Both are ints, so swapping them would
        // still compile.
        if (OnRunGachaFinish) OnRunGachaFinish(gacha, rewards, rt, ort);
    };
    co_await Send(call);
}

Routine GameDataManager::ReRunGacha(r_gacha gacha, GachaFinish OnRunGachaFinish) {
    return Restart([this, gacha, OnRunGachaFinish] { return CoRunGacha(gacha, OnRunGachaFinish); });
}

void GameDataManager::RunCouponGacha(p_mailbox_info coupon, CouponGachaFinish OnRunCouponGachaFinish) {
    StartRoutine(CoRunCouponGacha(std::move(coupon), std::move(OnRunCouponGachaFinish)));
}

// Draws with a coupon from the mailbox, sending its item id and amount. No result code is read, so
// the callback gets only the coupon and the rewards.
Routine GameDataManager::CoRunCouponGacha(p_mailbox_info coupon, CouponGachaFinish OnRunCouponGachaFinish) {
    ServerCall call;
    call.page = "Gacha/RunCouponGacha";
    call.fields = [this, id = coupon._item_id(), count = coupon._amount()] {
        return FormFields{{"player_uid", std::to_string(PlayerUidNow())},
                          {"coupon_id", std::to_string(id)},
                          {"coupon_count", std::to_string(count)}};
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, coupon, OnRunCouponGachaFinish] {
        StartRoutine(ReRunCouponGacha(coupon, OnRunCouponGachaFinish));
    };
    std::vector<GachaRewardList> rewards;
    int nrt = 0;
    // Drawn characters are merged: an owned one moves to the end, a new one is added.
    call.parts = {
        RewardListPart(rewards),
        TableRows<p_character_info>("p_character_info",
                                    [this](std::vector<p_character_info> rows) {
                                        // Rows are merged one at a time by character id, so
                                        // characters the reply does not mention stay in the
                                        // roster. Assigning the rows whole, as
                                        // CoCharacterInfoRenewal does, would drop them.
                                        for (auto& row : rows)
                                            MergeRow(
                                                PlayerCharacterInfoList, std::move(row),
                                                [](const p_character_info& r) { return r._character_id(); });
                                    }),
        ResultCode("nrt", nrt, "NRT"),
    };
    call.done = [&] {
        is_gacha_new_character = nrt == 1 ? 1 : 0;
        if (OnRunCouponGachaFinish) OnRunCouponGachaFinish(coupon, rewards);
    };
    co_await Send(call);
}

Routine GameDataManager::ReRunCouponGacha(p_mailbox_info coupon, CouponGachaFinish OnRunCouponGachaFinish) {
    return Restart(
        [this, coupon, OnRunCouponGachaFinish] { return CoRunCouponGacha(coupon, OnRunCouponGachaFinish); });
}

}  // namespace volix
