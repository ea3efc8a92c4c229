/*
 * Sends the store requests: currency, package and item purchases, and the purchase log. A plain
 * method starts a coroutine that fills in a ServerCall and awaits Send, and a matching Re method
 * builds that coroutine again for a retry. Reply parts turn the JSON into changes to the player's
 * data, and done then passes the result to the caller's callback. For currency and packages, the
 * reply is read in full before a single step applies it and stores the result code.
 */
#include <algorithm>

#include "core/ReplyColumns.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "server/ReplyLists.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

namespace {

// The one wallet column a package reply is read for. The other purchases use column sets defined
// elsewhere.
constexpr std::string_view kGemColumn[] = {"gem"};

// Shared by the currency and package replies. It is returned before their parts are built, so
// neither rt nor the player's data is changed by such a reply.
PartResult NoResultCode() {
    return RowError{"RT", 0, "rt", "no whole-number result code"};
}

}  // namespace

void GameDataManager::BuyCurrency(int currency_id, int store_id,
                                  std::function<void(int)> OnBuyCurrencyFinish) {
    StartRoutine(CoBuyCurrency(currency_id, store_id, std::move(OnBuyCurrencyFinish)));
}

// The local rt and the callback live in this coroutine's frame. They stay valid during the wait
// because the frame is held until Send finishes.
Routine GameDataManager::CoBuyCurrency(int currency_id, int store_id,
                                       std::function<void(int)> OnBuyCurrencyFinish) {
    ServerCall call;
    call.page = "Store/BuyCurrency";
    // The player uid is read when the fields are built, not when the call is set up, so a retry
    // also picks up the current one.
    call.fields = [this, currency_id, store_id] {
        return FormFields{{"player_uid", std::to_string(PlayerUidNow())},
                          {"currency_id", std::to_string(currency_id)},
                          {"store_id", std::to_string(store_id)}};
    };
    call.onFail = [&] {
        // The callback gets -3 when the call fails, which sets it apart from the codes read out of
        // a reply.
        if (OnBuyCurrencyFinish) OnBuyCurrencyFinish(-3);
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    // Captures by value, unlike onFail and done, because it starts a new routine that must not
    // refer to this one's frame. The callback is copied rather than moved, since done and onFail
    // still need it here.
    call.retry = [this, currency_id, store_id, OnBuyCurrencyFinish] {
        StartRoutine(ReBuyCurrency(currency_id, store_id, OnBuyCurrencyFinish));
    };
    int rt = 0;
    // The code says what else the reply carries: nothing below 1, the wallet and the purchase
    // counters from 1, and the changed character with its slots and event missions at 2.
    call.parts = {{"", [this, &rt](const nlohmann::json& whole) -> PartResult {
                       const auto code = ReplyCode(whole);
                       if (!code) return NoResultCode();
                       // The list is built per reply, since the code decides which sections must
                       // be present. Code 0 builds none, code 1 builds five and code 2 builds
                       // eight. Asking for a section the reply does not carry could turn a valid
                       // answer into an error.
                       std::vector<ReplyPart> parts;
                       if (*code >= 1) {
                           parts.push_back(PlayerColumns(PlayerInfo, kBuyCurrencyColumns));
                           parts.push_back(ListPart("p_starshop", PlayerStarShopList));
                           parts.push_back(ListPart("p_vpoint_shop", PlayerVpointShopList));
                           parts.push_back(ListPart("p_package_shop", PlayerPackageShopList));
                           parts.push_back(ListPart("p_item_shop", PlayerItemShopList));
                       }
                       // Tested for exactly 2, so a higher code would get the wallet and shop
                       // parts but not these three.
                       if (*code == 2) {
                           // The changed character is matched by character id, so one row is
                           // merged into the list instead of the whole list being replaced.
                           parts.push_back(MergeFirstRowPart(
                               "p_character_info", PlayerCharacterInfoList,
                               [](const p_character_info& row) { return row._character_id(); }));
                           parts.push_back(ListPart("p_buff_item", PlayerBuffItemInfoList, kSlotColumns));
                           parts.push_back(ListPart("p_event_mission", PlayerEventMissionList));
                       }
                       auto read = ReadParts(whole, parts);
                       // An error in one part returns here before apply exists, so a half-readable
                       // reply changes nothing.
                       if (!read) return read.error();
                       // The code is copied into the function because the local optional is gone
                       // by the time it runs. rt is held by reference, so done sees the new value.
                       return std::function<void()>([&rt, code = *code, apply = std::move(read).value()] {
                           apply();
                           rt = code;
                       });
                   }}};
    call.done = [&] {
        if (OnBuyCurrencyFinish) OnBuyCurrencyFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReBuyCurrency(int currency_id, int store_id,
                                       std::function<void(int)> OnBuyCurrencyFinish) {
    // A fresh coroutine is made inside the lambda, with its own copies of the arguments. A
    // finished coroutine cannot be run again.
    return Restart([this, currency_id, store_id, OnBuyCurrencyFinish] {
        return CoBuyCurrency(currency_id, store_id, OnBuyCurrencyFinish);
    });
}

void GameDataManager::BuyPackage(int package_id, std::function<void(int)> OnBuyPackageFinish) {
    StartRoutine(CoBuyPackage(package_id, std::move(OnBuyPackageFinish)));
}

// Built like CoBuyCurrency, with the same -3 on failure, but the reply updates at most the gem
// count.
Routine GameDataManager::CoBuyPackage(int package_id, std::function<void(int)> OnBuyPackageFinish) {
    ServerCall call;
    call.page = "SpecialStore/BuyPackage";
    call.fields = [this, package_id] {
        return FormFields{{"player_uid", std::to_string(PlayerUidNow())},
                          {"package_id", std::to_string(package_id)}};
    };
    call.onFail = [&] {
        if (OnBuyPackageFinish) OnBuyPackageFinish(-3);
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, package_id, OnBuyPackageFinish] {
        StartRoutine(ReBuyPackage(package_id, OnBuyPackageFinish));
    };
    int rt = 0;
    call.parts = {{"", [this, &rt](const nlohmann::json& whole) -> PartResult {
                       const auto code = ReplyCode(whole);
                       if (!code) return NoResultCode();
                       std::vector<ReplyPart> parts;
                       // Gems are read for code 1 alone. Other codes have no parts to read and go
                       // straight through to the callback.
                       if (*code == 1) parts.push_back(PlayerColumns(PlayerInfo, kGemColumn));
                       auto read = ReadParts(whole, parts);
                       if (!read) return read.error();
                       return std::function<void()>([&rt, code = *code, apply = std::move(read).value()] {
                           apply();
                           rt = code;
                       });
                   }}};
    call.done = [&] {
        if (OnBuyPackageFinish) OnBuyPackageFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReBuyPackage(int package_id, std::function<void(int)> OnBuyPackageFinish) {
    return Restart(
        [this, package_id, OnBuyPackageFinish] { return CoBuyPackage(package_id, OnBuyPackageFinish); });
}

void GameDataManager::ItemBuy(int item_id, int isPlay, int item_cnt,
                              std::function<void(int)> OnItemBuyFinish) {
    StartRoutine(CoItemBuy(item_id, isPlay, item_cnt, std::move(OnItemBuyFinish)));
}

// Sets no onFail and no failEvent, so unlike the other two purchases it has no -3 answer for its
// callback.
Routine GameDataManager::CoItemBuy(int item_id, int isPlay, int item_cnt,
                                   std::function<void(int)> OnItemBuyFinish) {
    ServerCall call;
    call.page = "Item/ItemBuy";
    call.fields = [this, item_id, isPlay, item_cnt] {
        return FormFields{{"player_uid", std::to_string(PlayerUidNow())},
                          {"isPlay", std::to_string(isPlay)},
                          {"item_id", std::to_string(item_id)},
                          {"item_cnt", std::to_string(item_cnt)}};
    };
    call.retry = [this, item_id, isPlay, item_cnt, OnItemBuyFinish] {
        StartRoutine(ReItemBuy(item_id, isPlay, item_cnt, OnItemBuyFinish));
    };
    int rt = 0;
    // The columns and the code are independent parts here, so the wallet columns are expected
    // whatever the code says.
    call.parts = {PlayerColumns(PlayerInfo, kItemBuyColumns), ResultCode("rt", rt)};
    call.done = [&] {
        // A purchase is tracked only for code 1 and for an item found in the play item table. The
        // null tests come first because the tracker and the table may be missing. Tracking is done
        // before the callback, which runs either way.
        if (rt == 1 && purchaseTracker && RefPlayitem &&
            std::any_of(RefPlayitem->begin(), RefPlayitem->end(),
                        [item_id](const r_playitem& row) { return row._item_id() == item_id; }))
            purchaseTracker->TrackPlayItemPurchase(item_id, item_cnt);
        if (OnItemBuyFinish) OnItemBuyFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReItemBuy(int item_id, int isPlay, int item_cnt,
                                   std::function<void(int)> OnItemBuyFinish) {
    return Restart([this, item_id, isPlay, item_cnt, OnItemBuyFinish] {
        return CoItemBuy(item_id, isPlay, item_cnt, OnItemBuyFinish);
    });
}

void GameDataManager::GetLogIAP(std::function<void()> OnGetLogIAPFinish) {
    StartRoutine(CoGetLogIAP(std::move(OnGetLogIAPFinish)));
}

// Reads a list and changes no purchase, so the callback carries no result code. No onFail is set,
// and a failure just names the event to send.
Routine GameDataManager::CoGetLogIAP(std::function<void()> OnGetLogIAPFinish) {
    ServerCall call;
    call.page = "Store/GetLogIAP";
    call.gated = false;
    call.fields = [this] { return FormFields{{"player_uid", std::to_string(PlayerUidNow())}}; };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, OnGetLogIAPFinish] { StartRoutine(ReGetLogIAP(OnGetLogIAPFinish)); };
    call.parts = {TableRows<l_iap>("l_iap", [this](std::vector<l_iap> rows) {
        // The count is logged before the rows are moved into the list, as a moved-from vector's
        // size can no longer be relied on.
        engine::LogInfo("purchase log: " + std::to_string(rows.size()) + " rows");
        RefillList(LogIAPList, std::move(rows));
    })};
    call.done = [&] {
        if (OnGetLogIAPFinish) OnGetLogIAPFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetLogIAP(std::function<void()> OnGetLogIAPFinish) {
    // Repeats the log request with a copy of the callback, so the retry can still report when it
    // is done.
    return Restart([this, OnGetLogIAPFinish] { return CoGetLogIAP(OnGetLogIAPFinish); });
}

}  // namespace volix
